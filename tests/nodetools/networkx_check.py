#!/usr/bin/python3
"""Cross-checks `nodetools check --json` with NetworkX on generated graphs.

Writes node files of many shapes (random graphs, chains, one-way trees,
several components, self, repeated and broken links), runs nodetools on the
directory once, and compares per map with NetworkX's answers on the same
edges: the isolated nodes and the dead ends outside every piece; the pieces
outside the main area (their slots and kind); that every one-way link lies
on exactly one one-way path, which runs on exactly through the nodes with
one one-way link in and one out; and that the suggested links, all added,
leave no piece, each piece's being as few as its sources and sinks allow
(Eswaran and Tarjan) and as long as the positions say.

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


def main_area(graph):
    areas = [sorted(c) for c in nx.strongly_connected_components(graph)]
    return set(min(areas, key=lambda c: (-len(c), c[0]))) if areas else set()


def pieces_of(graph, main):
    """The weakly connected pieces of the nodes outside the main area that have an edge."""
    left = [s for s in graph if s not in main and graph.degree(s) > 0]
    return [sorted(p) for p in nx.weakly_connected_components(graph.subgraph(left))]


def expected(nodes):
    graph = digraph(nodes)
    main = main_area(graph)
    pieces = pieces_of(graph, main)
    in_piece = set().union(*pieces) if pieces else set()
    result = {"isolated": sorted(s for s in graph if graph.degree(s) == 0),
              "dead-end": sorted(s for s in graph if graph.out_degree(s) == 0 and graph.in_degree(s) > 0
                                 and s not in in_piece),
              "pieces": []}
    if not main:
        return result
    first = min(main)
    reached = set(nx.descendants(graph, first)) | main
    reaches = set(nx.ancestors(graph, first)) | main
    for piece in pieces:
        sorts = {"reached" if s in reached else "reaches" if s in reaches else "neither" for s in piece}
        kind = {"reached": "trap-area", "reaches": "unreached-area", "neither": "detached-area"}[sorts.pop()] \
            if len(sorts) == 1 else "mixed-area"
        result["pieces"].append((piece, kind))
    result["pieces"].sort()
    return result


# ---------------------------------------------------------------------------
# What nodetools says.

PIECE_KINDS = ("trap-area", "unreached-area", "detached-area", "mixed-area")


def reported(file):
    result = {"isolated": [], "dead-end": [], "pieces": []}
    for finding in file["findings"]:
        kind = finding["kind"]
        if kind in ("isolated", "dead-end"):
            result[kind].append(finding["slots"][0])
        elif kind in PIECE_KINDS:
            result["pieces"].append((finding["slots"], kind))
    for kind in result:
        result[kind].sort()
    return result


def one_way_path_failures(name, graph, file):
    """Every one-way link on exactly one path; paths run on exactly through the
    nodes with one one-way link in and one out, and stop at every other."""
    one_way = {(a, b) for a, b in graph.edges if not graph.has_edge(b, a)}
    outs, ins = {}, {}
    for a, b in one_way:
        outs[a] = outs.get(a, 0) + 1
        ins[b] = ins.get(b, 0) + 1
    passes = {s for s in graph if outs.get(s) == 1 and ins.get(s) == 1}
    covered, failures = [], []
    for finding in file["findings"]:
        if finding["kind"] != "one-way-path":
            continue
        slots = finding["slots"]
        covered += list(zip(slots, slots[1:]))
        ring = slots[0] == slots[-1] and all(s in passes for s in slots)
        inner = slots[1:-1]
        if any(s not in passes for s in inner) or (not ring and (slots[0] in passes or
                                                               (slots[-1] in passes and slots[-1] != slots[0]))):
            failures.append(f"{name}: one-way path {slots[:8]} does not stop where it should")
    if sorted(covered) != sorted(one_way):
        extra = [x for x in covered if x not in one_way or covered.count(x) > 1][:5]
        missing = [x for x in one_way if x not in covered][:5]
        failures.append(f"{name}: one-way paths cover {len(covered)} links, NetworkX has {len(one_way)}; "
                        f"missing {missing}, extra or repeated {extra}")
    return failures


def sources_and_sinks(graph):
    dag = nx.condensation(graph)
    if dag.number_of_nodes() < 2:
        return 0
    return max(sum(1 for c in dag if dag.in_degree(c) == 0), sum(1 for c in dag if dag.out_degree(c) == 0))


def mend_failures(name, nodes, graph, file):
    """Adding every suggested link leaves no piece; each piece's links are as
    few as its sources and sinks allow and measure what they say."""
    failures = []
    main = main_area(graph)
    mended = graph.copy()
    for finding in file["findings"]:
        if finding["kind"] not in PIECE_KINDS:
            continue
        links = finding.get("suggested_links", [])
        fewest = sources_and_sinks(graph.subgraph(main | set(finding["slots"])))
        if len(links) != fewest:
            failures.append(f"{name}: piece at {finding['slots'][:5]} mended by {len(links)} links, fewest {fewest}")
        for link in links:
            a, b = link["from"], link["to"]
            mended.add_edge(a, b)
            (pa, _), (pb, _) = nodes[a], nodes[b]
            length = sum((float(x) - float(y)) ** 2 for x, y in zip(pa, pb)) ** 0.5
            if link["length"] is None or abs(link["length"] - length) > 0.051 or \
                    abs(link["rise"] - (pb[2] - pa[2])) > 0.051:
                failures.append(f"{name}: suggested link {link} measures {length:.2f}, rises {pb[2] - pa[2]}")
    left = pieces_of(mended, main_area(mended))
    if left:
        failures.append(f"{name}: the suggested links leave {len(left)} pieces, the first {left[0][:8]}")
    return failures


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
            failures += one_way_path_failures(name, digraph(nodes), files[name])
            failures += mend_failures(name, nodes, digraph(nodes), files[name])
    for failure in failures:
        print(failure)
    kinds = {}
    for file in files.values():
        for finding in file["findings"]:
            kinds[finding["kind"]] = kinds.get(finding["kind"], 0) + 1
    pieces = ", ".join(f"{kinds.get(kind, 0)} {kind}" for kind in PIECE_KINDS)
    print(f"{len(maps)} maps, {sum(len(m) for m in maps.values())} nodes, {pieces}, "
          f"{kinds.get('one-way-path', 0)} one-way paths: "
          f"{'ok' if not failures else str(len(failures)) + ' differences'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
