#!/usr/bin/python3
"""Writes the second maps of the diff benchmark from a 4096-node map:
  edited: 64 nodes moved, 64 with other bits, 256 links changed (an entry
          pointed elsewhere), fixed by a seed;
  renumbered: every node in another slot, its links following it.
Usage: edit_bench_map.py edited|renumbered IN.tzk OUT.tzk"""
import random
import struct
import sys

SLOTS, RECORD = 4096, 80
UNUSED = struct.pack("<3f", 9999.0, 9999.0, 9999.0)


def records(data):
    return [bytearray(data[4 + s * RECORD:4 + (s + 1) * RECORD]) for s in range(SLOTS)]


def edited(rng, table):
    used = [s for s in range(SLOTS) if table[s][:12] != UNUSED]
    for slot in rng.sample(used, 64):
        x, y, z = struct.unpack_from("<3f", table[slot])
        struct.pack_into("<3f", table[slot], 0, x + 40.0, y, z)
    for slot in rng.sample(used, 64):
        struct.pack_into("<i", table[slot], 76, struct.unpack_from("<i", table[slot], 76)[0] ^ 4)
    for slot in rng.sample(used, 256):
        struct.pack_into("<i", table[slot], 12, rng.choice(used))
    return table


def renumbered(rng, table):
    order = list(range(SLOTS))
    rng.shuffle(order)  # old slot -> new slot
    moved = [None] * SLOTS
    for slot in range(SLOTS):
        record = bytearray(table[slot])
        entries = list(struct.unpack_from("<16i", record, 12))
        entries = [order[e] if 0 <= e < SLOTS else e for e in entries]
        struct.pack_into("<16i", record, 12, *entries)
        moved[order[slot]] = record
    return moved


def main():
    kind, source, target = sys.argv[1:4]
    data = open(source, "rb").read()
    table = {"edited": edited, "renumbered": renumbered}[kind](random.Random(20261221), records(data))
    with open(target, "wb") as f:
        f.write(data[:4] + b"".join(bytes(r) for r in table))


if __name__ == "__main__":
    main()
