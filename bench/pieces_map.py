#!/usr/bin/python3
"""A map of many pieces for the mend benchmarks: a main area of nodes
linked both ways along rows, and PAIRS detached pairs (two nodes linked
both ways) beside it, each one link length from the next node.
Usage: pieces_map.py PAIRS file.tzk"""
import struct
import sys

SLOTS, UNUSED = 4096, 0x461C3C00


def main():
    pairs, path = int(sys.argv[1]), sys.argv[2]
    main_nodes = SLOTS - 2 * pairs
    records = []
    for slot in range(SLOTS):
        if slot < main_nodes:
            row, column = divmod(slot, 64)
            links = [s for s in (slot - 1, slot + 1) if 0 <= s < main_nodes and s // 64 == row]
            links += [s for s in (slot - 64, slot + 64) if 0 <= s < main_nodes]
            x, y = column * 100.0, row * 100.0
        else:
            pair, second = divmod(slot - main_nodes, 2)
            row, column = divmod(pair, 32)
            links = [slot - 1 if second else slot + 1]
            x, y = column * 200.0 + 100.0 * second, -150.0 - 100.0 * row
        entries = links + [-1] * (16 - len(links))
        origin = struct.unpack("<3I", struct.pack("<3f", x, y, 0.0))
        records.append(struct.pack("<3I16ii", *origin, *entries, 0))
    with open(path, "wb") as f:
        f.write(struct.pack("<I", 1) + b"".join(records))


if __name__ == "__main__":
    main()
