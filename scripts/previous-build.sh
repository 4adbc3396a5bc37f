# SPDX-License-Identifier: GPL-2.0-or-later
# Sourced by the measuring scripts: the game of an earlier commit, built beside this tree's, so
# that a figure can be measured for both in the same run.

# Builds Vorngame and vorn_hostmeasure of commit $1 from a detached worktree in $2 (made afresh
# unless it already holds that commit) into $2/build; the build folder is left in $previous.
# Stops the script when it does not build.
build_previous() {
  local commit=$1 tree=$2
  if [[ "$(git -C "$tree" rev-parse HEAD 2>/dev/null)" != "$(git rev-parse "$commit^{commit}")" ]]; then
    git worktree remove --force "$tree" 2>/dev/null || rm -rf "$tree"
    git worktree add --detach "$tree" "$commit" >/dev/null 2>&1 ||
      { echo "no worktree of $commit" >&2; exit 1; }
  fi
  cmake -S "$tree" -B "$tree/build" -DCMAKE_BUILD_TYPE=Release -DVORN_TESTS=OFF -DVORN_TOOLS=ON \
    -DVORN_WINDOWS_GAME=OFF >/dev/null &&
    cmake --build "$tree/build" -j"${JOBS:-6}" --target Vorngame vorn_hostmeasure >/dev/null ||
    { echo "the game of $commit does not build" >&2; exit 1; }
  previous=$tree/build
}

# The games a script measures, in builds and names: this tree's in $1, and when $2 names a commit,
# that commit's too, in a folder of $1 named by it (so that two scripts measuring beside different
# commits at once never take each other's away).
measured_games() {
  builds=("$1")
  names=("this game")
  [[ -n ${2:-} ]] || return 0
  build_previous "$2" "$1/previous-$(git rev-parse --short "$2^{commit}")"
  builds+=("$previous")
  names+=("the game of $2")
}
