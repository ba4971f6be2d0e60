#!/usr/bin/env python3
"""Small helpers of bench/run: minima, medians and ratios from the hyperfine
exports of a group's rounds, system call counts from `strace -c` summaries,
the targets' lines, and the size of the undo data beside what it covers."""
import glob
import json
import os
import statistics
import sys

FILE_CALLS = ("openat", "close", "pread64", "pwrite64", "fstat", "newfstatat", "fsync", "rename",
              "renameat", "unlink", "unlinkat", "getdents64", "flock", "fchmod", "write", "read",
              "lseek", "sync_file_range")
TEXT_FILES = ("DATE.GRD", "SHIPS.GRD", "GRMAINT.CFG", "HELLO.TXT")
RESET_FILES = ("GREEF.GRD", "TEAM.GRD", "WHO.GRD")


def times(prefix):
    """Each command's times (s) over every round of a group, by its name."""
    merged = {}
    for export in sorted(glob.glob(prefix + ".*.json")):
        for result in json.load(open(export))["results"]:
            merged.setdefault(result["command"], []).extend(result["times"])
    return merged


def median(prefix, name):
    return statistics.median(times(prefix)[name])


def minimum(prefix, name):
    return min(times(prefix)[name])


def round_ratio(prefix, name, others):
    """The median over the rounds of a group of each round's ratio: the
    command's median over the fastest median of `others` in the same round,
    so that a round that the machine slowed slows both sides of it."""
    ratios = []
    for export in sorted(glob.glob(prefix + ".*.json")):
        medians = {result["command"]: statistics.median(result["times"])
                   for result in json.load(open(export))["results"]}
        ratios.append(medians[name] / min(medians[o] for o in others))
    return statistics.median(ratios)


def table(prefix, workload, reference, missing="-"):
    """One row a command: min and median, and the reference's median over its
    own (`missing` where the reference was not timed)."""
    merged = times(prefix)
    base = statistics.median(merged[reference]) if reference in merged else None
    for name, values in merged.items():
        if base is None or name == reference:
            ratio = "-" if base is not None else missing
        else:
            ratio = f"{base / statistics.median(values):.2f}"
        print(f"| {workload} | {name} | {len(values)} | {min(values) * 1000:.2f} | "
              f"{statistics.median(values) * 1000:.2f} | {ratio} |")


def calls(summary):
    counts = {}
    for line in open(summary):
        tokens = line.split()
        if len(tokens) >= 5 and tokens[-1] in FILE_CALLS and tokens[3].isdigit():
            counts[tokens[-1]] = int(tokens[3])
    return counts


def total_calls(summary):
    # "% time  seconds  usecs/call  calls  [errors]  total"
    for line in open(summary):
        tokens = line.split()
        if len(tokens) >= 5 and tokens[-1] == "total" and tokens[3].isdigit():
            return int(tokens[3])
    return 0


def small_file_probes(trace, limit):
    """The hole probes (lseek SEEK_DATA or SEEK_HOLE) in an `strace -f` trace
    of files that the open found no longer than `limit` bytes."""
    import re
    sizes = {}
    probes = 0
    for line in open(trace):
        stat = re.search(r"fstat(?:at)?\((\d+), \"\", \{.*st_size=(\d+)", line)
        if stat:
            sizes[stat.group(1)] = int(stat.group(2))
        probe = re.search(r"lseek\((\d+), \d+, SEEK_(?:DATA|HOLE)\)", line)
        if probe and sizes.get(probe.group(1), limit + 1) <= limit:
            probes += 1
    return probes


def target(name, measured, limit, informative):
    """A target's line; a figure that is not a number is shown as it is."""
    try:
        verdict = "met" if float(measured) <= float(limit) else "not met"
    except ValueError:
        verdict = "-"
    if informative == "yes":
        verdict = "informative"
    print(f"| {name} | {measured} | {limit} | {verdict} |")


def apparent_size(path):
    if not os.path.isdir(path) or os.path.islink(path):
        return os.lstat(path).st_size
    return sum(os.lstat(os.path.join(top, name)).st_size
               for top, dirs, files in os.walk(path) for name in dirs + files)


def changed_record_bytes(before, after, length):
    """The bytes of the records whose value differs (record by record)."""
    changed = 0
    chunk = length * 4096
    with open(before, "rb") as old, open(after, "rb") as new:
        while True:
            a, b = old.read(chunk), new.read(chunk)
            if not a:
                return changed
            if a == b:
                continue
            for at in range(0, len(a), length):
                if a[at:at + length] != b[at:at + length]:
                    changed += min(length, len(a) - at)


def undo_ratio(before, after, lengths, night):
    """The undo data's bytes over what it may take: for an ordinary night the
    bytes of the changed records plus the text files it replaced, for a
    rollover night the three reset files (kept whole) plus those text files
    plus the changed records of the other record files (the players the
    night removes from SAILORS.GRD). A game file
    the night deleted is moved into the undo data, not copied, so it is not
    counted as the undo data's bytes."""
    undo = os.path.join(after, "GRMAINT.UND")
    if not os.path.lexists(undo):
        return "n/a (no GRMAINT.UND)"
    size = apparent_size(undo)
    if os.path.isdir(undo):
        for name in os.listdir(before):
            if not os.path.lexists(os.path.join(after, name)):
                size -= os.lstat(os.path.join(before, name)).st_size
    text = 0
    for name in TEXT_FILES:
        old, new = os.path.join(before, name), os.path.join(after, name)
        if os.path.exists(old) and (not os.path.exists(new) or
                                    open(old, "rb").read() != open(new, "rb").read()):
            text += os.path.getsize(old)
    allowed = text
    whole = RESET_FILES if night == "rollover" else ()
    allowed += sum(os.path.getsize(os.path.join(before, name))
                   for name in whole if os.path.exists(os.path.join(before, name)))
    record_lengths = dict(line.split() for line in open(lengths) if line.strip())
    for name, length in record_lengths.items():
        old, new = os.path.join(before, name), os.path.join(after, name)
        if name not in whole and os.path.exists(old) and os.path.exists(new):
            allowed += changed_record_bytes(old, new, int(length))
    return f"{size / allowed:.2f}" if allowed else "n/a (no bytes to compare with)"


def main(command, *args):
    if command == "median":
        print(f"{median(*args) * 1000:.2f}")
    elif command == "seconds":
        print(f"{median(*args):.2f}")
    elif command == "ratio":  # PREFIX NAME OTHER: the median of the rounds' ratios
        print(f"{round_ratio(args[0], args[1], args[2:3]):.2f}")
    elif command == "ratio-to-best":  # PREFIX NAME OTHER...: over the fastest of the others
        print(f"{round_ratio(args[0], args[1], args[2:]):.2f}")
    elif command == "probes":  # TRACE: SEEK_DATA/SEEK_HOLE of files no longer than LIMIT
        print(small_file_probes(args[0], int(args[1])))
    elif command == "min-ratio-to-best":  # PREFIX NAME OTHER...: minima, over the fastest
        print(f"{minimum(args[0], args[1]) / min(minimum(args[0], o) for o in args[2:]):.2f}")
    elif command == "table":
        table(*args)
    elif command == "calls":
        counts = calls(args[0])
        print(", ".join(f"{name} {counts[name]}" for name in FILE_CALLS if name in counts))
    elif command == "fsyncs":
        print(calls(args[0]).get("fsync", 0))
    elif command == "total-calls":
        print(total_calls(args[0]))
    elif command == "target":
        target(*args)
    elif command == "undo-ratio":
        print(undo_ratio(*args))


if __name__ == "__main__":
    main(*sys.argv[1:])
