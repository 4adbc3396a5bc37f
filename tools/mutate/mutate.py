#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""One-line changes to the game and the product around it, and the ones no test catches.

Each row of mutants.tsv names a file, a text in it, the text to put instead and what a player
would notice. Every change is built in one of several private copies of the tree (each with its
own build folder, reused so that a rebuild compiles one file and links) and the tests that can
see that file are run against it, the cheapest first, until one fails; a change that builds and
passes them all survives. A row whose note begins with "equivalent:" is expected to survive and
says why nothing visible changes. A row whose old text is no longer in its file is reported as
stale and fails the run.

The areas, by the row's file, and what each runs:
  game     game/                                 game_tests
  pc       pc/                                   pc_tests, game_tests
  host     record/ render/ frontends/sim/        pc_tests, game_tests, the render test,
           frontends/render/ (vorngame-render)   host_tests; vorngame-render: the render test
           frontends/sdl/                        host_tests (each starts its own Xvfb), the wine
                                                 tests (the Windows build is made of these too)
  launcher launcher/                             launcher_tests, the launcher's wine tests
  install  data/ NOTICE, the desktop icons      the install test (ctest -L install)
  package  debian/                               the Debian package's test (ctest -L package)
  windows  windows/ and the cross build's files  the Windows folder under wine (ctest -L windows)
  web      frontends/web/                        the browser test (scripts/test-web.sh)

  tools/mutate/mutate.py [--workers N] [--build-jobs N] [--test-jobs N] [--only TEXT]
                         [--area NAME[,NAME]]
"""
import argparse
import concurrent.futures
import os
import queue
import re
import shutil
import signal
import subprocess
import sys
import threading
import time
from dataclasses import dataclass
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
TABLE = Path(__file__).resolve().parent / "mutants.tsv"
EQUIVALENT = "equivalent:"


@dataclass(frozen=True)
class Suite:
    """Tests that can see a change: a gtest program, ctest tests, or the browser test."""
    name: str
    kind: str             # "gtest", "ctest" or "web"
    targets: tuple = ()   # what to build before it runs
    select: tuple = ()    # ctest's arguments choosing its tests, or a gtest filter
    shards: int = 1       # parallel parts of a gtest program, at the least




GAME = Suite("game_tests", "gtest", ("game_tests",))
PC = Suite("pc_tests", "gtest", ("pc_tests",))
# The host's tests in one process first, then those that start the game in a window on their own
# Xvfb (most of the time, mostly waiting for the game).
WINDOW_TESTS = ("RealWindow.*:RecordedWindow.*:UnkindSystem.*:*EndedByTheHost*:*WindowTakenAway*:"
                "ParkedAudio.*:NoAudioDevice.*:StartScale.*:*ReplayOf*:RecordingLost.*:RecordingOnto*:GamepadOnThePlayersPc.*:PauseOnThePlayersPc.*:*WindowShow.*")
HOST_QUICK = Suite("host_tests", "gtest", ("host_tests",), ("-" + WINDOW_TESTS,))
HOST_WINDOW = Suite("host_tests/window", "gtest", ("host_tests",), (WINDOW_TESTS,), 6)
LAUNCHER = Suite("launcher_tests", "gtest", ("launcher_tests",))
RENDER = Suite("render", "ctest", ("vorngame-render",), ("-L", "render"))
INSTALL = Suite("install", "ctest",
                ("Vorngame", "Vornakel32", "vorngame-render", "vorn_install_data"), ("-L", "install"))
PACKAGE = Suite("package", "ctest", (), ("-L", "package"))  # builds the package itself
WINDOWS = Suite("windows", "ctest", ("windows_wine_tests",), ("-L", "windows"))
LAUNCHER_WINE = Suite("launcher_wine", "ctest", ("launcher_wine_tests",),
                      ("-R", "^launcher_wine$"))
WEB = Suite("web", "web")

# (area, the files it holds as path prefixes, its suites from the cheapest); the first match wins.
AREAS = [
    ("game", ("game/",), (GAME,)),
    ("pc", ("pc/",), (PC, GAME)),
    ("host", ("record/", "render/", "frontends/sim/"), (PC, GAME, RENDER, HOST_QUICK, HOST_WINDOW)),
    ("host", ("tools/snapshot/", "frontends/render/"), (RENDER,)),
    ("windows", ("frontends/sdl/ConsolelessText.cpp", "windows/", "cmake/WindowsCross.cmake",
                 "cmake/CopyText.cmake", "cmake/mingw-w64"), (WINDOWS,)),
    ("host", ("frontends/sdl/",), (HOST_QUICK, HOST_WINDOW, WINDOWS)),
    ("launcher", ("launcher/",), (LAUNCHER, LAUNCHER_WINE)),
    ("install", ("data/", "NOTICE", "assets/icon/MakeDesktopIcons.cpp"), (INSTALL,)),
    ("package", ("debian/",), (PACKAGE,)),
    ("web", ("frontends/web/", "cmake/WebPage.cmake"), (WEB,)),
]
AREA_NAMES = sorted({name for name, _, _ in AREAS})


def area_of(file):
    for name, prefixes, suites in AREAS:
        if file.startswith(prefixes):
            return name, suites
    return None, ()


@dataclass
class Mutant:
    line: int
    file: str
    old: str
    new: str
    note: str

    @property
    def equivalent(self):
        return self.note.startswith(EQUIVALENT)

    @property
    def area(self):
        return area_of(self.file)[0]

    def suites(self):
        return area_of(self.file)[1]


def unescape(text):
    """\\n and \\t stand for a line end and a tab, \\\\ for one backslash; other backslashes stay."""
    return re.sub(r"\\([nt\\])", lambda m: {"n": "\n", "t": "\t", "\\": "\\"}[m.group(1)], text)


def read_table(path):
    mutants, errors = [], []
    for number, raw in enumerate(path.read_text().splitlines(), 1):
        if not raw.strip() or raw.startswith("#"):
            continue
        fields = raw.split("\t")
        if len(fields) != 4:
            errors.append(f"{path.name}:{number}: {len(fields)} fields, want 4 (tab-separated)")
            continue
        file, old, new, note = fields
        mutants.append(Mutant(number, file, unescape(old), unescape(new), note))
    return mutants, errors


def check_rows(mutants):
    """Rows that cannot be tried: errors of the table (stopping the run) and stale rows, whose
    file or old text is gone (the code moved on; reported, and the run fails)."""
    errors, stale = [], []
    for m in mutants:
        if m.area is None:
            errors.append(f"row {m.line}: no area takes {m.file} (see AREAS)")
        if m.old == m.new:
            errors.append(f"row {m.line}: the new text is the old one")
        source = ROOT / m.file
        if not source.is_file():
            stale.append((m, f"no file {m.file}"))
            continue
        count = source.read_text().count(m.old)
        if count == 0:
            stale.append((m, f"{m.old!r} is no longer in {m.file}"))
        elif count > 1:
            errors.append(f"row {m.line}: {m.old!r} stands {count} times in {m.file}")
    return errors, stale


def tracked_files():
    out = subprocess.run(
        ["git", "ls-files", "--cached", "--others", "--exclude-standard", "-z"],
        cwd=ROOT, check=True, capture_output=True).stdout
    return [f for f in out.decode().split("\0") if f]


class Worker:
    def __init__(self, index, base, args):
        self.dir = base / f"w{index}"
        self.src = self.dir / "src"
        self.build = self.dir / "build"
        self.web = self.dir / "web-build"  # scripts/build-web.sh's BUILD
        self.args = args
        self.limits = {}   # suite -> seconds allowed, from its run on the unchanged tree
        self.broken = {}   # suite -> why the unchanged tree does not pass it

    def sync(self):
        """The worker's tree made equal to the working tree, touching only files that differ."""
        names = tracked_files()
        keep = {self.src / n for n in names}
        if self.src.is_dir():
            for old in [p for p in self.src.rglob("*") if p.is_file() and p not in keep]:
                old.unlink()  # gone from the tree since the last run
        for name in names:
            source, copy = ROOT / name, self.src / name
            if not source.is_file():
                continue
            data = source.read_bytes()
            if copy.is_file() and copy.read_bytes() == data:
                continue
            copy.parent.mkdir(parents=True, exist_ok=True)
            copy.write_bytes(data)
            shutil.copymode(source, copy)

    def configure(self):
        # Debian's sources and the web page's SDL2 are fetched and built once, in the tree's own
        # build folder where there is one; they are only read here.
        for folder, shared in ((self.build, "sources"), (self.web, "sources"),
                               (self.web, "web-deps")):
            link, target = folder / shared, ROOT / "build" / shared
            if target.is_dir() and not link.exists():
                folder.mkdir(parents=True, exist_ok=True)
                link.symlink_to(target)
        return run_quiet(["cmake", "-S", str(self.src), "-B", str(self.build),
                          "-DCMAKE_BUILD_TYPE=Release", "-DVORN_WITH_HOST=ON",
                          "-DVORN_TESTS=ON", "-DVORN_TOOLS=ON"])

    def compile(self, suite):
        if suite.kind == "web":
            return run_quiet(["scripts/build-web.sh"], cwd=self.src, env=self.web_env())
        if not suite.targets:
            return True, ""  # its test builds what it needs
        return run_quiet(["cmake", "--build", str(self.build), f"-j{self.args.build_jobs}",
                          "--target", *suite.targets])

    def web_env(self):
        return dict(os.environ, BUILD=str(self.web), JOBS=str(self.args.build_jobs))

    def run(self, suite, limit):
        """The first failing test's name, or None when every test passed."""
        if suite.kind == "gtest":
            binary = next(self.build.glob(f"tests/**/{suite.targets[0]}"))
            return run_shards(binary, max(suite.shards, self.args.test_jobs), limit, suite.select)
        if suite.kind == "ctest":
            return run_ctest(self.build, suite.select, self.args.test_jobs, limit)
        return run_script(["scripts/test-web.sh"], self.src, self.web_env(), limit)

    def ready(self, suite):
        """Builds the suite and runs it on the unchanged tree once, for its time limit."""
        if suite in self.limits or suite in self.broken:
            return suite not in self.broken
        built, log = self.compile(suite)
        if not built:
            self.broken[suite] = "the unchanged tree does not build: " + log[-2000:]
            return False
        for _ in range(2):  # one more try, for a test that a busy machine upsets
            t0 = time.monotonic()
            failed = self.run(suite, 3600)
            if not failed:
                self.limits[suite] = 3 * (time.monotonic() - t0) + 30
                return True
        self.broken[suite] = f"the unchanged tree fails {failed}"
        return False


def run_quiet(cmd, cwd=None, env=None):
    done = subprocess.run(cmd, capture_output=True, text=True, cwd=cwd, env=env)
    return done.returncode == 0, done.stdout[-4000:] + done.stderr[-4000:]


def end_group(proc):
    """Ends a test process with all it started (the game, Xvfb, wine), which would outlive it."""
    try:
        os.killpg(proc.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    proc.wait()


def run_group(cmd, limit, cwd=None, env=None):
    """Runs cmd in a process group of its own; its exit code and output, or None at the limit."""
    proc = subprocess.Popen(cmd, cwd=cwd, env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True, start_new_session=True)
    try:
        out, _ = proc.communicate(timeout=limit)
    except subprocess.TimeoutExpired:
        end_group(proc)
        return None, ""
    end_group(proc)
    return proc.returncode, out


def run_ctest(build, select, jobs, limit):
    cmd = ["ctest", "--test-dir", str(build), *select, "--output-on-failure", f"-j{jobs}",
           "--timeout", str(int(limit)), "--stop-on-failure"]
    code, out = run_group(cmd, limit + 60)
    if code is None:
        return "timeout"
    if code == 0:
        return "no tests were found" if "No tests were found" in out else None
    name = next((l.split(" - ", 1)[1].split(" ")[0] for l in out.splitlines()
                 if " - " in l and l.strip()[:1].isdigit() and "(" in l), "ctest")
    said = next((l.strip() for l in out.splitlines() if "FAIL" in l and "FAILED" not in l),
                first_failure(out) or "")
    return f"{name}: {said}"[:200]


def run_script(cmd, cwd, env, limit):
    code, out = run_group(cmd, limit, cwd=cwd, env=env)
    if code is None:
        return "timeout"
    if code == 0:
        return None
    lines = [l for l in out.splitlines() if l.strip()]
    said = next((l for l in lines if "FAIL" in l or "not ok" in l), lines[-1] if lines else "")
    return said.strip()[:200] or f"exit {code}"


def run_shards(binary, shards, limit, filters=()):
    """Runs the test program in `shards` parallel parts; the first failure stops them all."""
    procs = []
    for i in range(shards):
        env = dict(os.environ, GTEST_TOTAL_SHARDS=str(shards), GTEST_SHARD_INDEX=str(i))
        procs.append(subprocess.Popen(
            [str(binary), "--gtest_fail_fast", "--gtest_brief=1",
             *(f"--gtest_filter={f}" for f in filters)], env=env, start_new_session=True,
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True))
    # Each shard's output is read as it comes, so that a full pipe never holds a shard up.
    outputs = {p.pid: [] for p in procs}
    readers = [threading.Thread(target=lambda p=p: outputs[p.pid].append(p.stdout.read()))
               for p in procs]
    for r in readers:
        r.start()
    deadline = time.monotonic() + limit
    failed = None
    pending = list(procs)
    while pending:
        for p in list(pending):
            if p.poll() is not None:
                pending.remove(p)
                if p.returncode != 0 and failed is None:
                    readers[procs.index(p)].join()
                    failed = first_failure("".join(outputs[p.pid])) or f"exit {p.returncode}"
        if failed or time.monotonic() > deadline:
            if not failed:
                failed = "timeout"
            break
        time.sleep(0.05)
    for p in procs:
        end_group(p)
    for r in readers:
        r.join()
    for p in procs:
        p.stdout.close()
    return failed


def first_failure(output):
    for line in output.splitlines():
        if line.startswith("[  FAILED  ]"):
            return line[len("[  FAILED  ]"):].strip().split(" ")[0]
    lines = [l for l in output.splitlines() if l.strip()]
    return lines[-1][:120] if lines else None


def try_mutant(worker, m):
    """Tries the suites that can see the row, the cheapest first, until one fails."""
    suites = m.suites()
    for suite in suites:
        if not worker.ready(suite):
            return "not tried", worker.broken[suite]
    source = worker.src / m.file
    original = source.read_text()
    source.write_text(original.replace(m.old, m.new, 1))
    try:
        for number, suite in enumerate(suites):
            built, log = worker.compile(suite)
            if not built:
                # A change that only one of the builds refuses still changes the others.
                return ("does not build", log) if number == 0 else ("killed", f"{suite.name} build")
            failed = worker.run(suite, worker.limits[suite])
            if failed:
                return "killed", f"{suite.name}: {failed}"
        return "survived", ""
    finally:
        source.write_text(original)
        # A new mtime, so that the next change's build compiles this file back.
        os.utime(source)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--workers", type=int, default=int(os.environ.get("MUTATE_WORKERS", 4)))
    parser.add_argument("--build-jobs", type=int,
                        default=int(os.environ.get("MUTATE_BUILD_JOBS", 2)))
    parser.add_argument("--test-jobs", type=int, default=int(os.environ.get("MUTATE_TEST_JOBS", 1)))
    parser.add_argument("--only", default=os.environ.get("MUTATE_ONLY", ""),
                        help="rows whose file, texts or note contain this")
    parser.add_argument("--area", default=os.environ.get("MUTATE_AREA", ""),
                        help="rows of these areas only, comma-separated: " + ", ".join(AREA_NAMES))
    parser.add_argument("--dir", default=str(ROOT / "build-mutate"))
    parser.add_argument("--list", action="store_true", help="check the table, run nothing")
    args = parser.parse_args()

    mutants, errors = read_table(TABLE)
    areas = [a for a in args.area.split(",") if a]
    errors += [f"no area {a}; the areas: {', '.join(AREA_NAMES)}" for a in areas
               if a not in AREA_NAMES]
    table_errors, stale = check_rows(mutants)
    errors += table_errors
    if errors:
        print("\n".join(errors), file=sys.stderr)
        return 2
    if args.only:
        mutants = [m for m in mutants if args.only in "\t".join((m.file, m.old, m.new, m.note))]
    if areas:
        mutants = [m for m in mutants if m.area in areas]
    chosen = {m.line for m in mutants}
    stale = [(m, why) for m, why in stale if m.line in chosen]
    stale_lines = {m.line for m, _ in stale}
    mutants = [m for m in mutants if m.line not in stale_lines]
    counts = {}
    for m in mutants:
        counts[m.area] = counts.get(m.area, 0) + 1
    print(f"{len(mutants)} changes ({', '.join(f'{a} {n}' for a, n in sorted(counts.items()))}), "
          f"{args.workers} workers, -j{args.build_jobs} builds, {args.test_jobs} test jobs each")
    for m, why in stale:
        print(f"STALE mutants.tsv:{m.line}: {why}")
    if args.list or not mutants:
        return 1 if stale else 0

    start = time.monotonic()
    base = Path(args.dir)
    # The copies lie inside this tree's folder: tools run in them (the Debian package's) must not
    # take them for this git checkout.
    os.environ["GIT_CEILING_DIRECTORIES"] = str(base.resolve())
    workers = [Worker(i, base, args) for i in range(max(1, min(args.workers, len(mutants))))]

    def prepare(w):
        w.sync()
        ok, log = w.configure()
        return None if ok else log

    with concurrent.futures.ThreadPoolExecutor(len(workers)) as pool:
        for w, problem in zip(workers, pool.map(prepare, workers)):
            if problem:
                print(f"{w.dir}: {problem}", file=sys.stderr)
                return 2

    todo = queue.Queue()
    for m in mutants:
        todo.put(m)
    results = {}
    lock = threading.Lock()

    def work(w):
        while True:
            try:
                m = todo.get_nowait()
            except queue.Empty:
                return
            t0 = time.monotonic()
            try:
                verdict, detail = try_mutant(w, m)
            except Exception as e:  # noqa: BLE001 - one row's trouble must not end the run
                verdict, detail = "not tried", f"{type(e).__name__}: {e}"
            with lock:
                results[m.line] = (verdict, detail)
                tag = verdict.upper()
                if verdict == "survived" and m.equivalent:
                    tag = "equivalent"
                shown = detail if verdict in ("killed", "not tried") else ""
                print(f"[{len(results)}/{len(mutants)}] {tag:14} {m.file}:{m.line} "
                      f"{m.old.strip()!r} -> {m.new.strip()!r} "
                      f"({time.monotonic() - t0:.0f} s) {shown}",
                      flush=True)

    threads = [threading.Thread(target=work, args=(w,)) for w in workers]
    for t in threads:
        t.start()
    for t in threads:
        t.join()

    def rows(verdict):
        return [m for m in mutants if results[m.line][0] == verdict]

    survivors = [m for m in rows("survived") if not m.equivalent]
    caught_equivalent = [m for m in rows("killed") if m.equivalent]
    print(f"\n{len(mutants)} changes in {time.monotonic() - start:.0f} s: "
          f"{len(rows('killed'))} caught, {len(survivors)} survived, "
          f"{len(rows('survived')) - len(survivors)} equivalent, "
          f"{len(rows('does not build'))} do not build, {len(rows('not tried'))} not tried, "
          f"{len(stale)} stale")
    for title, listed in (("Survivors (no test notices):", survivors),
                          ("Rows that do not build (mend the table):", rows("does not build")),
                          ("Rows called equivalent that a test catches (mend the note):",
                           caught_equivalent),
                          ("Rows not tried (the unchanged tree fails their tests):",
                           rows("not tried"))):
        if listed:
            print(title)
            for m in listed:
                print(f"  mutants.tsv:{m.line} {m.file}: {m.old.strip()!r} -> "
                      f"{m.new.strip()!r}: {m.note}")
    for w in workers:
        for suite, why in w.broken.items():
            print(f"{w.dir}: {suite.name}: {why}")
    if stale:
        print("Stale rows (their file or old text is gone; mend them):")
        for m, why in stale:
            print(f"  mutants.tsv:{m.line}: {why}")
    failed = survivors or caught_equivalent or stale or rows("does not build") or rows("not tried")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
