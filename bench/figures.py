#!/usr/bin/env python3
"""Small helpers of bench/run: medians from hyperfine exports, ratios, and
system call counts from `strace -c` summaries."""
import json
import sys

FILE_CALLS = ("openat", "close", "pread64", "pwrite64", "fstat", "newfstatat", "fsync", "rename",
              "unlink", "getdents64", "flock", "fchmod", "write", "read", "lseek")


def median_ms(export, index):
    return json.load(open(export))["results"][int(index)]["median"] * 1000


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


def target(name, measured, limit):
    verdict = "met" if float(measured) <= float(limit) else "not met"
    print(f"| {name} | {measured} | {limit} | {verdict} |")


def main(command, *args):
    if command == "median":
        print(f"{median_ms(*args):.2f}")
    elif command == "ratio":
        a, b = (json.load(open(args[0]))["results"][int(i)]["median"] for i in args[1:3])
        print(f"{a / b:.2f}")
    elif command == "calls":
        counts = calls(args[0])
        print(", ".join(f"{name} {counts[name]}" for name in FILE_CALLS if name in counts))
    elif command == "total-calls":
        print(total_calls(args[0]))
    elif command == "target":
        target(*args)
    elif command == "per-record":
        counts = calls(args[0])
        io = counts.get("pread64", 0) + counts.get("pwrite64", 0)
        print(f"{io / int(args[1]):.3f}")


if __name__ == "__main__":
    main(*sys.argv[1:])
