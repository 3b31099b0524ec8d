#!/usr/bin/env python3
"""Kills arkistomo-cli at random moments and checks that nothing is lost.

Each round makes a fresh source of photos (and, in half of the rounds, a
destination that already holds other files of the same names), then
attacks `sort` (copy or move) in one of these ways:

  time        SIGKILL after a random part of an uninterrupted run's time
  syscall     SIGKILL at the n-th call of one kind of system call (strace)
  error       ENOSPC or EIO injected from the n-th call of a write, sync,
              rename or open on (strace); the program goes on
  concurrent  a second sort, resume or undo started at the same moment,
              one of the two perhaps killed

A resume (itself attacked in some rounds) and a new sort (for files that
failed under an injected error, which a resume does not retry) finish the
run. A move is then
undone, the undo attacked too, and undone again until nothing is left.

Checked after every attack: each photo exists at least once with its bytes
(SHA-256 of the originals), and the files the destination held before
keep theirs. Checked once the finishing runs have ended: a copy is in the
destination exactly once beside its original; a finished move or undo
leaves each photo in exactly one place; no file of the program's own
names is left (".ark-*.tmp", ".arkistomo_kirjoitustesti_*", any "*.tmp"
or unfinished run or undo journal in the report folder); the history has
no entry twice and an entry for every run that printed its result.

  scripts/kill_campaign.py CLI WORK [--rounds N] [--seed S] [--files N]

A failing round's folder is kept under WORK with its log; the others are
deleted. Needs strace for the syscall and error attacks.
"""

import argparse
import hashlib
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import time
from pathlib import Path

REPORTS = "Arkistomo_raportit"
OWN_TEMPORARY = re.compile(r"^\.ark-[0-9a-f]{16}\.tmp$")
KILL_CALLS = ["openat", "read", "write", "pwrite64", "close", "fstat,newfstatat,statx",
              "rename,renameat,renameat2", "unlink,unlinkat", "fsync,fdatasync", "mkdir,mkdirat",
              "copy_file_range,sendfile", "ftruncate,fallocate", "flock,fcntl", "getdents64",
              "link,linkat", "utimensat", "lseek"]
ERROR_CALLS = ["write", "pwrite64", "fsync,fdatasync", "rename,renameat,renameat2", "openat",
               "copy_file_range,sendfile"]


def sha(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def files_below(folder, with_reports=False):
    for root, dirs, names in os.walk(folder):
        if not with_reports and REPORTS in dirs:
            dirs.remove(REPORTS)
        for name in names:
            yield Path(root) / name


class Round:
    def __init__(self, cli, folder, rng, files, decoys, verify="size_mtime"):
        self.cli, self.folder, self.rng = cli, Path(folder), rng
        self.verify = verify  # a SHA-256 check runs on a thread of its own
        self.source, self.destination = self.folder / "lahde", self.folder / "kohde"
        self.originals = {}  # path → digest
        self.decoys = {}     # path in the destination → digest
        self.log = []
        self.printed_results = 0  # runs that printed "Kopioitu: …"
        self.kills = 0
        for i in range(files):
            day, second = 1 + i % 3, i * 7
            name = f"IMG_202406{day:02d}_12{second // 60 % 60:02d}{second % 60:02d}.cr2"
            path = self.source / f"kansio{i % 3}" / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_bytes(rng.randbytes(rng.choice([20_000, 150_000, 600_000, 2_000_000])))
            self.originals[str(path)] = sha(path)
        if decoys:
            self.make_decoys()
        self.printed_results = 0  # the decoys' run and its history are gone

    def make_decoys(self):
        """Other files under the same names where the photos will go."""
        decoy_source = self.folder / "muut"
        for path in self.originals:
            other = decoy_source / Path(path).relative_to(self.source)
            other.parent.mkdir(parents=True, exist_ok=True)
            other.write_bytes(b"muu " + self.rng.randbytes(5000))
        self.cli_run(["sort", str(decoy_source), str(self.destination), "--yes", "--mode", "move"])
        shutil.rmtree(self.destination / REPORTS)
        shutil.rmtree(decoy_source)
        self.decoys = {str(p): sha(p) for p in files_below(self.destination)}

    def cli_args(self, command, mode="copy"):
        if command == "sort":
            return ["sort", str(self.source), str(self.destination), "--yes", "--mode", mode,
                    "--verify-policy", self.verify]
        return [command, str(self.destination), "--yes"]

    def cli_run(self, args, prefix=(), kill_after=None):
        process = subprocess.Popen(list(prefix) + [self.cli] + args, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if kill_after is not None:
            try:
                out, err = process.communicate(timeout=kill_after)
            except subprocess.TimeoutExpired:
                process.send_signal(signal.SIGKILL)
                out, err = process.communicate()
        else:
            out, err = process.communicate(timeout=600)
        self.note(args, prefix, process.returncode, out, err)
        return process.returncode, out, err

    def start(self, args):
        return subprocess.Popen([self.cli] + args, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True)

    def note(self, args, prefix, code, out, err):
        if code in (0, 1, 3) and "Kopioitu: " in out:
            self.printed_results += 1
        if code == -signal.SIGKILL:
            self.kills += 1
        self.log.append(f"$ {' '.join(prefix)} {' '.join(args[:1])} -> {code}\n{out[-400:]}{err[-400:]}")

    # --- checks -------------------------------------------------------------

    def contents(self, folder):
        found = {}
        for path in files_below(folder):
            found.setdefault(sha(path), []).append(str(path))
        return found

    def check_nothing_lost(self, problems, when):
        found = self.contents(self.folder)
        for path, digest in self.originals.items():
            if digest not in found:
                problems.append(f"{when}: lost {path}")
        for path, digest in self.decoys.items():
            if not os.path.isfile(path) or sha(path) != digest:
                problems.append(f"{when}: a file the destination held changed: {path}")

    def check_places(self, problems, when, mode):
        in_destination = self.contents(self.destination)
        in_source = self.contents(self.source) if self.source.exists() else {}
        for path, digest in self.originals.items():
            there = len(in_destination.get(digest, []))
            here = len(in_source.get(digest, []))
            if mode == "copy" and (there != 1 or here != 1):
                problems.append(f"{when}: {path} in destination {there}x, in source {here}x")
            if mode == "move" and there + here != 1:
                problems.append(f"{when}: {path} in {there + here} places")
            if mode == "undone" and (there != 0 or here != 1 or sha_or_none(path) != digest):
                problems.append(f"{when}: {path} not back alone (destination {there}x)")

    def check_no_leftovers(self, problems, when):
        for path in files_below(self.folder, with_reports=True):
            name = path.name
            if OWN_TEMPORARY.match(name) or name.startswith(".arkistomo_kirjoitustesti_"):
                problems.append(f"{when}: left behind {path}")
            elif path.parent.name == REPORTS and (
                    name.endswith(".tmp") or name.startswith("kesken_oleva_")):
                problems.append(f"{when}: left behind {path}")

    def check_history(self, problems):
        path = self.destination / REPORTS / "ajohistoria.json"
        entries = json.loads(path.read_text()) if path.exists() else []
        ids = [entry.get("id") for entry in entries]
        if len(ids) != len(set(ids)):
            problems.append(f"history holds an entry twice: {ids}")
        if len(entries) < self.printed_results:
            problems.append(f"history has {len(entries)} entries for {self.printed_results} runs that ended")


def sha_or_none(path):
    return sha(path) if os.path.isfile(path) else None


def syscall_counts(round_, args):
    """How often an uninterrupted run makes each system call."""
    counts_file = round_.folder / "strace_counts"
    round_.cli_run(args, prefix=["strace", "-f", "-c", "-o", str(counts_file)])
    counts = {}
    for line in counts_file.read_text().splitlines():
        parts = line.split()
        if len(parts) >= 5 and parts[-1].isidentifier() and parts[3].isdigit():
            counts[parts[-1]] = int(parts[3])
    return counts


def attack(round_, args, rng, durations, counts, partner=None):
    """Runs the command under one attack; returns a label for the log."""
    kind = rng.choice(["time", "time", "syscall", "syscall", "error", "concurrent"])
    if kind == "time":
        at = rng.uniform(0, durations[args[0]] * 1.2)
        round_.cli_run(args, kill_after=at)
        return f"time {at:.3f}s"
    if kind in ("syscall", "error"):
        calls = rng.choice(KILL_CALLS if kind == "syscall" else ERROR_CALLS)
        total = max(sum(counts.get(args[0], {}).get(c, 0) for c in calls.split(",")), 1)
        nth = rng.randint(1, total)
        if kind == "syscall":
            action = "signal=KILL"
        else:
            action = "error=" + rng.choice(["ENOSPC", "EIO"])
        when = f"{nth}" if kind == "syscall" else f"{nth}+"
        round_.cli_run(args, prefix=["strace", "-f", "-qq", "-o", "/dev/null", "-e", f"trace={calls}",
                                     "-e", f"inject={calls}:{action}:when={when}"])
        return f"{kind} {calls} #{nth} {action}"
    # Beside a resume or an undo, no new sort: it would move the photos anew.
    other = partner or rng.choice(["sort", "resume", "undo"] if args[0] == "sort" else ["resume", "undo"])
    partner_args = round_.cli_args(other, args[args.index("--mode") + 1] if args[0] == "sort" else "copy")
    if other == "sort":
        # Whichever of the two takes the destination first, the other runs
        # after it, and without only-new makes numbered copies beside other
        # files of the same names, as it is meant to: both get only-new.
        partner_args.append("--only-new")
        if "--only-new" not in args:
            args = args + ["--only-new"]
    first, second = round_.start(args), round_.start(partner_args)
    victim = rng.choice([None, first, second])
    if victim is not None:
        time.sleep(rng.uniform(0, durations[args[0]]))
        victim.send_signal(signal.SIGKILL)
    for process, a in ((first, args), (second, partner_args)):
        out, err = process.communicate(timeout=600)
        round_.note(a, (), process.returncode, out, err)
    return f"concurrent with {other}" + (", one killed" if victim else "")


def finish_run(round_, mode):
    """The resume, then a new run for what failed under an injected error
    (a resumed run does not retry a failure) or was never started."""
    round_.cli_run(round_.cli_args("resume"))
    # "Only new": without it a second run beside another file of the same
    # name makes a numbered copy again, as it is meant to.
    round_.cli_run(round_.cli_args("sort", mode) + ["--only-new"])


def undo_all(round_):
    for _ in range(10):
        code, out, _ = round_.cli_run(round_.cli_args("undo"))
        if code == 0 and ("Palautettu: " not in out):
            return


def one_round(cli, folder, rng, files, durations, counts):
    mode = rng.choice(["copy", "move"])
    verify = rng.choice(["size_mtime", "sha256"])
    round_ = Round(cli, folder, rng, files, decoys=rng.random() < 0.5, verify=verify)
    problems, labels = [], []
    labels.append(f"{mode}, {verify}, decoys {bool(round_.decoys)}")
    labels.append("sort: " + attack(round_, round_.cli_args("sort", mode), rng, durations[mode], counts[mode]))
    round_.check_nothing_lost(problems, "after the attacked sort")
    if rng.random() < 0.3:
        labels.append("resume: " + attack(round_, round_.cli_args("resume"), rng, durations[mode], counts[mode]))
        round_.check_nothing_lost(problems, "after the attacked resume")
    finish_run(round_, mode)
    round_.check_nothing_lost(problems, "after the finishing runs")
    round_.check_places(problems, "after the finishing runs", mode)
    round_.check_no_leftovers(problems, "after the finishing runs")
    if mode == "move":
        if rng.random() < 0.6:
            labels.append("undo: " + attack(round_, round_.cli_args("undo"), rng, durations[mode], counts[mode]))
            round_.check_nothing_lost(problems, "after the attacked undo")
        undo_all(round_)
        round_.check_nothing_lost(problems, "after the undo")
        round_.check_places(problems, "after the undo", "undone")
        round_.check_no_leftovers(problems, "after the undo")
    round_.check_history(problems)
    return round_, labels, problems


def measure(cli, work, rng, files):
    """Durations and system call counts of uninterrupted runs."""
    durations, counts = {}, {}
    for mode in ("copy", "move"):
        round_ = Round(cli, work / f"measure_{mode}", rng, files, decoys=True)
        start = time.monotonic()
        round_.cli_run(round_.cli_args("sort", mode))
        sort_time = time.monotonic() - start
        start = time.monotonic()
        round_.cli_run(round_.cli_args("undo"))
        undo_time = time.monotonic() - start
        durations[mode] = {"sort": sort_time, "resume": sort_time, "undo": max(undo_time, 0.05)}
        shutil.rmtree(round_.folder)
        round_ = Round(cli, work / f"measure_{mode}", rng, files, decoys=True)
        counts[mode] = {"sort": syscall_counts(round_, round_.cli_args("sort", mode)),
                        "undo": syscall_counts(round_, round_.cli_args("undo"))}
        counts[mode]["resume"] = counts[mode]["sort"]
        shutil.rmtree(round_.folder)
    return durations, counts


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("cli")
    parser.add_argument("work")
    parser.add_argument("--rounds", type=int, default=100)
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--files", type=int, default=40)
    a = parser.parse_args()
    seed = a.seed if a.seed is not None else random.SystemRandom().randrange(2**32)
    print(f"seed {seed} (--seed {seed} repeats it)", flush=True)
    rng = random.Random(seed)
    work = Path(a.work)
    work.mkdir(parents=True, exist_ok=True)
    durations, counts = measure(os.path.abspath(a.cli), work, rng, a.files)
    print("uninterrupted runs (s):", json.dumps(durations), flush=True)
    failed, kinds, kills = 0, {}, 0
    for n in range(a.rounds):
        folder = work / f"round_{n:04d}"
        shutil.rmtree(folder, ignore_errors=True)
        round_, labels, problems = one_round(os.path.abspath(a.cli), folder, rng, a.files, durations, counts)
        kills += round_.kills
        for label in labels[1:]:
            kind = label.split(": ", 1)[1].split()[0]
            kinds[kind] = kinds.get(kind, 0) + 1
        if problems:
            failed += 1
            (folder / "campaign.log").write_text("\n".join(labels + problems + round_.log))
            print(f"round {n}: FAILED ({'; '.join(labels)})\n  " + "\n  ".join(problems[:10]), flush=True)
        else:
            shutil.rmtree(folder)
            print(f"round {n}: ok ({'; '.join(labels)})", flush=True)
    print(f"rounds {a.rounds}, failed {failed}, SIGKILLs that ended a process: {kills}, "
          f"attacks by kind: {json.dumps(kinds)}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
