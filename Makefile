# SPDX-License-Identifier: GPL-2.0-or-later
# make run: install what the game needs, build it and play.
# make test: install everything, build everything and pass every test, also with sanitizers.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release
# Everything: tests, tools and the Windows launcher where mingw-w64 is there.
ALL_FLAGS = -DVORN_TESTS=ON -DVORN_TOOLS=ON
# The game alone, on a fresh build folder; one already configured keeps what it has.
GAME_FLAGS = $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DVORN_TESTS=OFF -DVORN_TOOLS=OFF)
MAKEFLAGS += --no-print-directory

.PHONY: deps deps-game deps-deb build game run deb test test-release test-sanitize test-web web web-zip web-serve windows windows-zip bench mutate format format-check clean

deps:
	@scripts/install-deps.sh all

deps-game:
	@scripts/install-deps.sh game

deps-deb:
	@scripts/install-deps.sh deb

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) $(ALL_FLAGS)
	cmake --build $(BUILD) -j$(JOBS)

# Only the game and its launcher.
game: deps-game
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) $(GAME_FLAGS)
	cmake --build $(BUILD) -j$(JOBS) --target Vorngame Vornakel32

run: game
	$(BUILD)/vorngame

# The Debian packages, binary and source (dpkg-buildpackage -us -uc on debian/), in build-deb/:
# vorngame_VERSION_ARCH.deb, vorngame_VERSION.dsc and its tarball. Only the game and its launcher
# are built.
deb: deps-deb
	JOBS=$(JOBS) scripts/make-deb.sh build-deb

test: test-release test-sanitize test-web

test-release: build
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS) --timeout 600

test-sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_SANITIZE=ON $(ALL_FLAGS) \
	  -DVORN_WINDOWS_GAME=OFF
	cmake --build $(SANITIZE_BUILD) -j$(JOBS)
	ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j$(JOBS) --timeout 900

# The game as a web page in $(BUILD)/web, tried in headless chromium by test-web.
web: deps
	BUILD=$(BUILD) JOBS=$(JOBS) scripts/build-web.sh

test-web: deps
	BUILD=$(BUILD) JOBS=$(JOBS) scripts/test-web.sh

web-zip: web
	scripts/web-zip.sh $(BUILD)/web $(BUILD)/vorngame-web.zip
	@echo "$(BUILD)/vorngame-web.zip"

web-serve: web
	node -e "require('./tests/web/harness.cjs').serve('$(BUILD)/web', 8080).then(s => console.log('the game is at ' + s.url))"

# $(BUILD)/windows: Vorngame.exe beside Vornakel32.exe, as a Windows player unpacks it (built and
# tested under wine by build and test-release; the sanitizer build leaves it out), and its zip.
windows: build
	cmake --build $(BUILD) -j$(JOBS) --target vorn_windows_folder

windows-zip: build
	cmake --build $(BUILD) -j$(JOBS) --target vorn_windows_zip
	@echo "$(BUILD)/Vorngame-windows.zip"

bench: build
	$(BUILD)/tools/bench/vorn_bench

# One-line faults put into the game, one at a time; lists those no test catches (not in `test`).
mutate: deps
	python3 tools/mutate/mutate.py $(if $(MUTATE_ONLY),--only "$(MUTATE_ONLY)") $(if $(MUTATE_AREA),--area "$(MUTATE_AREA)")

# The tree's one format (.clang-format).
format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

format-check: deps
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
	@! git ls-files '*.cpp' '*.h' CMakeLists.txt '*/CMakeLists.txt' '*.cmake' '*.sh' | \
	  xargs grep -L 'SPDX-License-Identifier: GPL-2.0-or-later' | grep . || \
	  { echo "the files above lack their licence line"; exit 1; }

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) build-deb
