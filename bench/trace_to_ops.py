#!/usr/bin/env python3
"""Turns an strace log of a grmaint run into the operation list that floor
replays: the game directory's file operations and the console writes, without
the process start-up (libraries, locale and time zone files).

The list is binary, so that the floor spends nothing on reading it: per
operation a kind byte, three little-endian 64-bit numbers, then two paths,
each a 16-bit length and its bytes."""
import io
import os
import re
import struct
import sys

KINDS = {name: number for number, name in enumerate(
    ["open", "pread", "pwrite", "write", "read", "fsync", "fchmod", "fstat", "flock", "getdents",
     "close", "rename", "unlink", "stat"], start=1)}


class BinaryOps:
    def __init__(self, out):
        self.out = out

    def write(self, line):
        fields = line.split()
        kind, path, path2 = fields[0], fields[1], fields[2] if len(fields) > 2 else "-"
        numbers = [int(x) for x in fields[3:6]] + [0] * (3 - len(fields[3:6]))
        record = struct.pack("<Bqqq", KINDS[kind], *numbers)
        for text in (path, path2):
            data = b"" if text == "-" else text.encode()
            record += struct.pack("<H", len(data)) + data
        self.out.write(record)

FLAG_NAMES = {name: getattr(os, name) for name in dir(os) if name.startswith("O_")}
CALL = re.compile(r"^(?:\d+\s+)?(\w+)\((.*)\)\s+=\s+(-?\d+)")


def flags(text):
    value = 0
    for part in text.split("|"):
        value |= FLAG_NAMES.get(part, 0)
    return value


def strings(args):
    return re.findall(r'"((?:[^"\\]|\\.)*)"', args)


def main(trace, out):
    started = False
    tracked = set()
    for line in open(trace, encoding="utf-8", errors="replace"):
        match = CALL.match(line)
        if not match:
            continue
        call, args, result = match.group(1), match.group(2), int(match.group(3))
        parts = [p.strip() for p in re.sub(r'"(?:[^"\\]|\\.)*"(\.\.\.)?', '""', args).split(",")]
        if call in ("openat", "open"):
            path = strings(args)[0]
            if path.startswith("/"):
                continue  # start-up: libraries, locale, time zone
            started = True
            mode = int(parts[3], 8) if call == "openat" and len(parts) > 3 and parts[3].isdigit() else 0
            if result >= 0:
                tracked.add(result)
            out.write(f"open {path} - {result} {flags(parts[2] if call == 'openat' else parts[1])} {mode}\n")
            continue
        fd = int(parts[0]) if parts and parts[0].lstrip("-").isdigit() else -1
        if call == "write" and fd == 1:
            out.write(f"write - - 1 {parts[2]}\n")  # the console
            continue
        if not started:
            continue
        if call in ("pread64", "pwrite64") and fd in tracked:
            out.write(f"{call[:-2]} - - {fd} {parts[2]} {parts[3]}\n")
        elif call in ("write", "read") and fd in tracked:
            out.write(f"{call} - - {fd} {parts[2]}\n")
        elif call in ("fsync", "fstat", "flock", "getdents64") and fd in tracked:
            out.write(f"{call.rstrip('64')} - - {fd}\n")
        elif call == "fchmod" and fd in tracked:
            out.write(f"fchmod - - {fd} {int(parts[1], 8)}\n")
        elif call == "close" and fd in tracked:
            tracked.discard(fd)
            out.write(f"close - - {fd}\n")
        elif call == "rename":
            source, target = strings(args)[:2]
            out.write(f"rename {source} {target}\n")
        elif call in ("unlink", "unlinkat"):
            out.write(f"unlink {strings(args)[0]} -\n")
        elif call in ("newfstatat", "lstat", "stat") and strings(args) and not strings(args)[0].startswith("/"):
            if strings(args)[0]:
                out.write(f"stat {strings(args)[0]} -\n")
            elif fd in tracked:
                out.write(f"fstat - - {fd}\n")


if __name__ == "__main__":
    main(sys.argv[1], BinaryOps(sys.stdout.buffer))
