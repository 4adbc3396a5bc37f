#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""One-line changes to the game and the platform it stands on, and the ones no test catches.

Each row of mutants.tsv names a file, a text in it, the text to put instead and what a player
would notice. Every change is built in one of several private copies of the tree (each with its
own build folder, reused so that a rebuild compiles one file and links) and the game and platform
tests are run against it; a change that builds and passes every test survives. A row whose note
begins with "equivalent:" is expected to survive and says why nothing visible changes.

  tools/mutate/mutate.py [--workers N] [--build-jobs N] [--test-jobs N] [--only TEXT]
"""
import argparse
import concurrent.futures
import os
import queue
import shutil
import subprocess
import sys
import threading
import time
from dataclasses import dataclass
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
TABLE = Path(__file__).resolve().parent / "mutants.tsv"
EQUIVALENT = "equivalent:"
# Only these test programs link the game and the PC; a game file needs only the first.
GAME_TESTS, PLATFORM_TESTS = "game_tests", "pc_tests"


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

    def targets(self):
        if not self.file.startswith("game/"):
            return [GAME_TESTS, PLATFORM_TESTS]
        return [GAME_TESTS]


def unescape(text):
    return text.replace("\\t", "\t").replace("\\n", "\n")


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
    """Every old text must stand exactly once in its file, so each row changes one place."""
    errors = []
    for m in mutants:
        source = ROOT / m.file
        if not source.is_file():
            errors.append(f"row {m.line}: no file {m.file}")
            continue
        count = source.read_text().count(m.old)
        if count != 1:
            errors.append(f"row {m.line}: {m.old!r} stands {count} times in {m.file}")
        if m.old == m.new:
            errors.append(f"row {m.line}: the new text is the old one")
    return errors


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
        self.args = args
        self.baseline_time = None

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
        return run_quiet(["cmake", "-S", str(self.src), "-B", str(self.build),
                          "-DCMAKE_BUILD_TYPE=Release", "-DVORN_WITH_HOST=OFF",
                          "-DVORN_TESTS=ON", "-DVORN_TOOLS=OFF"])

    def compile(self, targets):
        cmd = ["cmake", "--build", str(self.build), f"-j{self.args.build_jobs}", "--target",
               *targets]
        return run_quiet(cmd)

    def test(self, targets, limit):
        """The first failing test's name, or None when every test passed."""
        for target in targets:
            binary = self.build / "tests" / target
            failed = run_shards(binary, self.args.test_jobs, limit)
            if failed:
                return failed
        return None


def run_quiet(cmd):
    done = subprocess.run(cmd, capture_output=True, text=True)
    return done.returncode == 0, done.stdout[-4000:] + done.stderr[-4000:]


def run_shards(binary, shards, limit):
    """Runs the test program in `shards` parallel parts; the first failure stops them all."""
    procs = []
    for i in range(shards):
        env = dict(os.environ, GTEST_TOTAL_SHARDS=str(shards), GTEST_SHARD_INDEX=str(i))
        procs.append(subprocess.Popen(
            [str(binary), "--gtest_fail_fast", "--gtest_brief=1"], env=env,
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True))
    deadline = time.monotonic() + limit
    failed = None
    pending = list(procs)
    while pending:
        for p in list(pending):
            if p.poll() is not None:
                pending.remove(p)
                if p.returncode != 0 and failed is None:
                    failed = first_failure(p.stdout.read()) or f"exit {p.returncode}"
        if failed or time.monotonic() > deadline:
            if not failed:
                failed = "timeout"
            for p in pending:
                p.kill()
                p.wait()
            break
        time.sleep(0.05)
    for p in procs:
        p.stdout.close()
    return failed


def first_failure(output):
    for line in output.splitlines():
        if line.startswith("[  FAILED  ]"):
            return line[len("[  FAILED  ]"):].strip().split(" ")[0]
    lines = [l for l in output.splitlines() if l.strip()]
    return lines[-1][:120] if lines else None


def try_mutant(worker, m, limit):
    source = worker.src / m.file
    original = source.read_text()
    source.write_text(original.replace(m.old, m.new, 1))
    try:
        built, log = worker.compile(m.targets())
        if not built:
            return "does not build", log
        failed = worker.test(m.targets(), limit)
        return ("killed", failed) if failed else ("survived", "")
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
    parser.add_argument("--only", default="", help="rows whose file, texts or note contain this")
    parser.add_argument("--dir", default=str(ROOT / "build-mutate"))
    parser.add_argument("--list", action="store_true", help="check the table, run nothing")
    args = parser.parse_args()

    mutants, errors = read_table(TABLE)
    errors += check_rows(mutants)
    if errors:
        print("\n".join(errors), file=sys.stderr)
        return 2
    if args.only:
        mutants = [m for m in mutants if args.only in "\t".join((m.file, m.old, m.new, m.note))]
    print(f"{len(mutants)} changes, {args.workers} workers, -j{args.build_jobs} builds, "
          f"{args.test_jobs} test shards each")
    if args.list:
        return 0

    start = time.monotonic()
    base = Path(args.dir)
    workers = [Worker(i, base, args) for i in range(max(1, min(args.workers, len(mutants))))]

    def prepare(w):
        w.sync()
        ok, log = w.configure()
        if ok:
            ok, log = w.compile([GAME_TESTS, PLATFORM_TESTS])
        if not ok:
            return log
        t0 = time.monotonic()
        failed = w.test([GAME_TESTS, PLATFORM_TESTS], 3600)
        w.baseline_time = time.monotonic() - t0
        return f"the unchanged tree fails {failed}" if failed else None

    with concurrent.futures.ThreadPoolExecutor(len(workers)) as pool:
        for w, problem in zip(workers, pool.map(prepare, workers)):
            if problem:
                print(f"{w.dir}: {problem}", file=sys.stderr)
                return 2
    limit = 3 * max(w.baseline_time for w in workers) + 30
    print(f"ready in {time.monotonic() - start:.0f} s; the unchanged tests take "
          f"{max(w.baseline_time for w in workers):.0f} s")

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
            verdict, detail = try_mutant(w, m, limit)
            with lock:
                results[m.line] = (verdict, detail)
                tag = verdict.upper()
                if verdict == "survived" and m.equivalent:
                    tag = "equivalent"
                print(f"[{len(results)}/{len(mutants)}] {tag:14} {m.file}:{m.line} "
                      f"{m.old.strip()!r} -> {m.new.strip()!r} "
                      f"({time.monotonic() - t0:.0f} s) {detail if verdict == 'killed' else ''}",
                      flush=True)

    threads = [threading.Thread(target=work, args=(w,)) for w in workers]
    for t in threads:
        t.start()
    for t in threads:
        t.join()

    survivors = [m for m in mutants if results[m.line][0] == "survived" and not m.equivalent]
    broken = [m for m in mutants if results[m.line][0] == "does not build"]
    caught_equivalent = [m for m in mutants if results[m.line][0] == "killed" and m.equivalent]
    print(f"\n{len(mutants)} changes in {time.monotonic() - start:.0f} s: "
          f"{sum(results[m.line][0] == 'killed' for m in mutants)} caught, "
          f"{len(survivors)} survived, "
          f"{sum(results[m.line][0] == 'survived' and m.equivalent for m in mutants)} equivalent, "
          f"{len(broken)} do not build")
    for title, rows in (("Survivors (no test notices):", survivors),
                        ("Rows that do not build (mend the table):", broken),
                        ("Rows called equivalent that a test catches (mend the note):",
                         caught_equivalent)):
        if rows:
            print(title)
            for m in rows:
                print(f"  mutants.tsv:{m.line} {m.file}: {m.old.strip()!r} -> "
                      f"{m.new.strip()!r}: {m.note}")
    return 1 if survivors or broken or caught_equivalent else 0


if __name__ == "__main__":
    sys.exit(main())
