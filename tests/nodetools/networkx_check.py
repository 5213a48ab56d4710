#!/usr/bin/python3
"""Cross-checks `nodetools check --json` with NetworkX on generated graphs.

Writes node files of many shapes (random graphs, chains, one-way trees,
several components, self, repeated and broken links), runs nodetools on the
directory once, and compares per map the dead ends, the isolated nodes, the
one-way links, and the strongly connected components outside the main area
with how they relate to it, against NetworkX's answers on the same edges.

Usage: networkx_check.py NODETOOLS [--keep DIR]
"""
import argparse
import json
import random
import struct
import subprocess
import sys
import tempfile
from pathlib import Path

import networkx as nx

SLOTS = 4096
ENTRIES = 16
UNUSED = (9999.0, 9999.0, 9999.0)


# ---------------------------------------------------------------------------
# Maps: {slot: (position, [entries])}, written as little-endian node files.

def stored(entries):
    """The entries a record holds: the first 16."""
    return list(entries)[:ENTRIES]


def write_map(path, nodes):
    records = []
    for slot in range(SLOTS):
        position, entries = nodes.get(slot, (UNUSED, []))
        entries = stored(entries)
        entries += [-1] * (ENTRIES - len(entries))
        records.append(struct.pack("<3f16ii", *position, *entries, 0))
    path.write_bytes(struct.pack("<i", 1) + b"".join(records))


def spread_positions(rng, slots):
    """Positions far enough apart that spacing checks stay quiet."""
    return {slot: (float(rng.randrange(-4000, 4000)), float(rng.randrange(-4000, 4000)), float(rng.randrange(0, 64)))
            for slot in slots}


def random_graph(rng, count, links, noise):
    slots = rng.sample(range(SLOTS), count)
    where = spread_positions(rng, slots)
    nodes = {}
    for slot in slots:
        entries = [rng.choice(slots) for _ in range(rng.randrange(0, links + 1))]
        if noise:
            for _ in range(rng.randrange(0, 3)):
                entries.insert(rng.randrange(0, len(entries) + 1), rng.choice(
                    [slot, rng.choice(slots), rng.randrange(0, SLOTS), rng.randrange(SLOTS, 2**31 - 1)]))
            if rng.random() < 0.1:  # entries after the first negative one are not links
                entries = entries[:2] + [rng.choice([-1, -5, -2**31])] + entries[2:]
        nodes[slot] = (where[slot], entries)
    return nodes


def chain(rng, count, two_way):
    slots = rng.sample(range(SLOTS), count)
    where = spread_positions(rng, slots)
    nodes = {}
    for i, slot in enumerate(slots):
        entries = []
        if i + 1 < count:
            entries.append(slots[i + 1])
        if two_way and i > 0:
            entries.append(slots[i - 1])
        nodes[slot] = (where[slot], entries)
    return nodes


def one_way_tree(rng, count, fan_out):
    slots = rng.sample(range(SLOTS), count)
    where = spread_positions(rng, slots)
    children = {slot: [] for slot in slots}
    for i in range(1, count):
        parent = slots[rng.randrange(max(0, i - fan_out * 4), i)]
        if len(children[parent]) < ENTRIES:
            children[parent].append(slots[i])
    return {slot: (where[slot], children[slot]) for slot in slots}


def components(rng, count, areas, bridges):
    """Rings of random sizes joined by a few one-way bridges, plus loners."""
    slots = rng.sample(range(SLOTS), count)
    where = spread_positions(rng, slots)
    cuts = sorted(rng.sample(range(1, count), areas - 1))
    groups = [slots[a:b] for a, b in zip([0] + cuts, cuts + [count])]
    nodes = {slot: (where[slot], []) for slot in slots}
    for group in groups:
        if len(group) > 1 and rng.random() < 0.8:
            for a, b in zip(group, group[1:] + group[:1]):
                nodes[a][1].append(b)
    for _ in range(bridges):
        a, b = rng.sample(groups, 2)
        nodes[rng.choice(a)][1].append(rng.choice(b))
    return nodes


def generate(rng):
    maps = {"empty": {}, "lone-node": {7: ((0.0, 0.0, 0.0), [7, 7])},
            "highest-slot": {4095: ((1.0, 2.0, 3.0), [0]), 0: ((500.0, 0.0, 0.0), [4095, 1])},
            "highest-slots-apart": {0: ((0.0, 0.0, 0.0), [1]), 1: ((100.0, 0.0, 0.0), [0, 4094]),
                                    4094: ((200.0, 0.0, 0.0), []), 4095: ((300.0, 0.0, 0.0), [])}}
    maps["full-chain"] = chain(rng, SLOTS, False)
    maps["full-random"] = random_graph(rng, SLOTS, 16, True)
    for i in range(12):
        maps[f"random-{i:02}"] = random_graph(rng, rng.randrange(2, 400), rng.choice([1, 2, 3, 8]), i % 2 == 0)
    for i in range(4):
        maps[f"chain-{i}"] = chain(rng, rng.randrange(2, 300), i % 2 == 1)
        maps[f"tree-{i}"] = one_way_tree(rng, rng.randrange(2, 300), rng.choice([1, 2, 5]))
    for i in range(8):
        maps[f"areas-{i}"] = components(rng, rng.randrange(10, 500), rng.randrange(2, 9), rng.randrange(0, 8))
    return maps


# ---------------------------------------------------------------------------
# What NetworkX says about the edges of a map.

def digraph(nodes):
    graph = nx.DiGraph()
    graph.add_nodes_from(nodes)
    for slot, (_, entries) in nodes.items():
        for target in stored(entries):
            if target < 0:
                break
            if target != slot and target in nodes:
                graph.add_edge(slot, target)
    return graph


def expected(nodes):
    graph = digraph(nodes)
    result = {"isolated": sorted(s for s in graph if graph.degree(s) == 0),
              "dead-end": sorted(s for s in graph if graph.out_degree(s) == 0 and graph.in_degree(s) > 0),
              "one-way-link": sorted([a, b] for a, b in graph.edges if not graph.has_edge(b, a)),
              "unreachable-area": []}
    areas = [sorted(c) for c in nx.strongly_connected_components(graph)]
    if not areas:
        return result
    main = min(areas, key=lambda c: (-len(c), c[0]))
    reached = set(main).union(*(nx.descendants(graph, s) for s in main[:1]))
    reaches = set(main).union(*(nx.ancestors(graph, s) for s in main[:1]))
    for area in areas:
        if area is main or (len(area) == 1 and graph.degree(area[0]) == 0):
            continue
        relation = "reached" if area[0] in reached else "reaches" if area[0] in reaches else "neither"
        result["unreachable-area"].append((area, relation))
    result["unreachable-area"].sort()
    return result


# ---------------------------------------------------------------------------
# What nodetools says.

RELATIONS = {"can be reached from the main area but cannot return to it": "reached",
             "can reach the main area but cannot be reached from it": "reaches",
             "neither reaches nor can be reached from the main area": "neither"}


def relation_of(message):
    found = [name for text, name in RELATIONS.items() if message.endswith(text)]
    return found[0] if len(found) == 1 else "unknown: " + message


def reported(file):
    result = {"isolated": [], "dead-end": [], "one-way-link": [], "unreachable-area": []}
    for finding in file["findings"]:
        kind = finding["kind"]
        if kind in ("isolated", "dead-end"):
            result[kind].append(finding["slots"][0])
        elif kind == "one-way-link":
            result[kind].append(finding["slots"][:2])
        elif kind == "unreachable-area":
            result[kind].append((finding["slots"], relation_of(finding["message"])))
    for kind in ("isolated", "dead-end", "one-way-link"):
        result[kind].sort()
    result["unreachable-area"].sort()
    return result


def compare(name, want, got):
    failures = []
    for kind in want:
        if want[kind] != got[kind]:
            missing = [x for x in want[kind] if x not in got[kind]][:5]
            extra = [x for x in got[kind] if x not in want[kind]][:5]
            failures.append(f"{name}: {kind}: NetworkX has {len(want[kind])}, nodetools {len(got[kind])}; "
                            f"missing {missing}, extra {extra}")
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("nodetools")
    parser.add_argument("--keep", help="write the maps into this directory and keep them")
    parser.add_argument("--seed", type=int, default=20261221)
    args = parser.parse_args()

    maps = generate(random.Random(args.seed))
    with tempfile.TemporaryDirectory() as temporary:
        where = Path(args.keep or temporary)
        where.mkdir(parents=True, exist_ok=True)
        for name, nodes in maps.items():
            write_map(where / f"{name}.tzk", nodes)
        run = subprocess.run([args.nodetools, "check", "--json", str(where)], capture_output=True, check=False)
    if run.returncode not in (0, 2) or run.stderr:
        print(f"nodetools exited with {run.returncode}: {run.stderr.decode(errors='replace')}")
        return 1
    document = json.loads(run.stdout)
    files = {Path(f["path"]).stem: f for f in document["files"]}

    failures = []
    if sorted(files) != sorted(maps):
        failures.append(f"maps checked: {sorted(files)}, written: {sorted(maps)}")
    for name, nodes in sorted(maps.items()):
        if name in files:
            if files[name]["nodes"] != len(nodes):
                failures.append(f"{name}: {files[name]['nodes']} nodes, written {len(nodes)}")
            failures += compare(name, expected(nodes), reported(files[name]))
    for failure in failures:
        print(failure)
    areas = sum(len(reported(f)["unreachable-area"]) for f in files.values())
    print(f"{len(maps)} maps, {sum(len(m) for m in maps.values())} nodes, {areas} areas outside the main one: "
          f"{'ok' if not failures else str(len(failures)) + ' differences'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
