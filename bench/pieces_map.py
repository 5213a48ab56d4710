#!/usr/bin/python3
"""A map of many pieces for the mend benchmarks: a main area of nodes
linked both ways along rows, and PAIRS detached pairs (two nodes linked
both ways) beside it, each one link length from the next node. With
--one-way the pairs are not detached: a node of the main area links into
each even pair (a trap) and each odd pair links out to one (unreached).
Usage: pieces_map.py PAIRS file.tzk [--one-way]"""
import struct
import sys

SLOTS, UNUSED = 4096, 0x461C3C00


def main():
    pairs, path = int(sys.argv[1]), sys.argv[2]
    one_way = sys.argv[3:] == ["--one-way"]
    main_nodes = SLOTS - 2 * pairs
    into, out_of = {}, {}  # the one-way links: main node -> pairs, pair node -> main node
    for pair in range(pairs if one_way else 0):
        first, main = main_nodes + 2 * pair, pair % main_nodes
        if pair % 2 == 0:
            into.setdefault(main, []).append(first)
        else:
            out_of[first] = main
    records = []
    for slot in range(SLOTS):
        if slot < main_nodes:
            row, column = divmod(slot, 64)
            links = [s for s in (slot - 1, slot + 1) if 0 <= s < main_nodes and s // 64 == row]
            links += [s for s in (slot - 64, slot + 64) if 0 <= s < main_nodes]
            links = (links + into.get(slot, []))[:16]  # a full list takes no more
            x, y = column * 100.0, row * 100.0
        else:
            pair, second = divmod(slot - main_nodes, 2)
            row, column = divmod(pair, 32)
            links = [slot - 1 if second else slot + 1] + ([out_of[slot]] if slot in out_of else [])
            x, y = column * 200.0 + 100.0 * second, -150.0 - 100.0 * row
        entries = links + [-1] * (16 - len(links))
        origin = struct.unpack("<3I", struct.pack("<3f", x, y, 0.0))
        records.append(struct.pack("<3I16ii", *origin, *entries, 0))
    with open(path, "wb") as f:
        f.write(struct.pack("<I", 1) + b"".join(records))


if __name__ == "__main__":
    main()
