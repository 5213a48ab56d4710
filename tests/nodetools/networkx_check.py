#!/usr/bin/python3
"""Cross-checks `nodetools check --json` with NetworkX on generated graphs.

Writes node files of many shapes (random graphs, chains, one-way trees,
several components, self, repeated and broken links), runs nodetools on the
directory once, and compares per map with NetworkX's answers on the same
edges: the isolated nodes and the dead ends outside every piece; the pieces
outside the main area (their slots and kind); that every one-way link lies
on exactly one one-way path, which runs on exactly through the nodes with
one one-way link in and one out; and that the suggested links, all added,
are walkable within the map's limits (length, climb, fall), measure what
they say, and, all added and the suggested merges of stacked copies made,
join every piece that walkable links and merges can join.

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
    for i in range(4):
        maps[f"stacked-{i}"] = stacked_copies(rng, components(rng, rng.randrange(20, 200), rng.randrange(4, 12), 2))
    return maps


def stacked_copies(rng, nodes):
    """Some nodes moved to within a few units of another node (copies placed by mistake)."""
    slots = sorted(nodes)
    for slot in rng.sample(slots, len(slots) // 6):
        (x, y, z), _ = nodes[rng.choice(slots)]
        nodes[slot] = ((x + rng.randrange(0, 5), y + rng.randrange(0, 5), z + rng.randrange(0, 3)), nodes[slot][1])
    return nodes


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


MENDED_KINDS = PIECE_KINDS + ("isolated", "dead-end")


def broken_limits(a, b, limits):
    """The limits a link between positions a and b breaks, as nodetools names them."""
    length = sum((float(x) - float(y)) ** 2 for x, y in zip(a, b)) ** 0.5
    rise = float(b[2]) - float(a[2])
    broken = []
    for name, value in (("max_link", length), ("max_climb", rise), ("max_fall", -rise)):
        if limits[name] is not None and value > limits[name]:
            broken.append(name)
    return broken


def stacked_pairs(nodes, ends, spacing):
    """The pairs of `ends` closer than `spacing`, which a merge may join."""
    ends = sorted(ends, key=lambda s: nodes[s][0][0])
    pairs = []
    for i, a in enumerate(ends):
        for b in ends[i + 1:]:
            if nodes[b][0][0] - nodes[a][0][0] >= spacing:
                break
            if distance(nodes[a][0], nodes[b][0]) < spacing:
                pairs.append((a, b))
    return pairs


def distance(a, b):
    return sum((float(x) - float(y)) ** 2 for x, y in zip(a, b)) ** 0.5


def walk_reach(nodes, graph, ends, start, limits, forward):
    """The nodes reached from `start` (against the links unless `forward`)
    along the map's edges (and merges) and every walkable link between two `ends`."""
    seen = set(start)
    todo = list(start)
    waiting = set(ends) - seen
    while todo:
        node = todo.pop()
        step = set(graph.successors(node) if forward else graph.predecessors(node))
        if node in ends:
            here = nodes[node][0]
            step |= {o for o in waiting if not broken_limits(here, nodes[o][0], limits) if forward} | \
                {o for o in waiting if not broken_limits(nodes[o][0], here, limits) if not forward}
        for other in step - seen:
            seen.add(other)
            waiting.discard(other)
            todo.append(other)
    return seen


def joined_to(graph, main_slot):
    if main_slot is None:
        return set()
    return (set(nx.descendants(graph, main_slot)) | {main_slot}) & (set(nx.ancestors(graph, main_slot)) | {main_slot})


def mend_failures(name, nodes, graph, file):
    """Every suggested link is walkable within the map's limits and measures
    what it says; adding them all joins every piece that walkable links can
    join at all (and only those say "joined"), and each isolated node or dead
    end said to be joined."""
    failures = []
    limits = file["thresholds"]
    main = main_area(graph)
    if not main:
        return failures
    ends = {s for s in graph if (s in main or graph.degree(s) > 0)}
    # A stacked pair may be merged: for what can be joined, a link each way.
    spacing = limits["min_spacing"]
    mergeable = graph.copy()
    for a, b in stacked_pairs(nodes, ends, spacing) if spacing > 0 else []:
        mergeable.add_edges_from([(a, b), (b, a)])
    joinable = walk_reach(nodes, mergeable, ends, main, limits, True) & \
        walk_reach(nodes, mergeable, ends, main, limits, False)
    mended = graph.copy()
    findings = [f for f in file["findings"] if f["kind"] in MENDED_KINDS]
    kept_of = {}  # a node merged away: the node it went into
    for finding in findings:
        for merge in finding.get("suggested_merges", []):
            kept, gone = merge["kept"], merge["merged"]
            apart = distance(nodes[kept][0], nodes[gone][0])
            if not apart < spacing or abs(merge["distance"] - apart) > 0.051:
                failures.append(f"{name}: suggested merge {merge} is {apart:.2f} apart (spacing {spacing})")
            if (graph.degree(kept), -kept) < (graph.degree(gone), -gone):
                failures.append(f"{name}: suggested merge {merge} keeps the node with fewer links")
            kept_of[gone] = kept
    for finding in findings:
        for link in finding["suggested_links"]:
            a, b = link["from"], link["to"]
            mended.add_edge(a, b)
            (pa, _), (pb, _) = nodes[a], nodes[b]
            length = sum((float(x) - float(y)) ** 2 for x, y in zip(pa, pb)) ** 0.5
            if link["length"] is None or abs(link["length"] - length) > 0.051 or \
                    abs(link["rise"] - (pb[2] - pa[2])) > 0.051:
                failures.append(f"{name}: suggested link {link} measures {length:.2f}, rises {pb[2] - pa[2]}")
            if broken_limits(pa, pb, limits):
                failures.append(f"{name}: suggested link {link} breaks {broken_limits(pa, pb, limits)}")
    for gone, kept in kept_of.items():
        if gone in mended and kept in mended:
            nx.contracted_nodes(mended, kept, gone, self_loops=False, copy=False)
    def stays(slot):
        while slot in kept_of:
            slot = kept_of[slot]
        return slot
    joined_main = joined_to(mended, stays(min(main)))
    joined = {s for s in graph if stays(s) in joined_main}
    for finding in findings:
        slots = finding["slots"]
        if finding["kind"] in PIECE_KINDS:
            can = all(s in joinable for s in slots)
        else:
            can = finding["joined"]  # judged below by the mended map
        if finding["joined"] != can or (can and not all(s in joined for s in slots)):
            failures.append(f"{name}: {finding['kind']} at {slots[:5]}: joined {finding['joined']}, NetworkX says it "
                            f"{'can' if can else 'cannot'} be joined, the links join {sum(s in joined for s in slots)} "
                            f"of {len(slots)} nodes")
        nearest = finding.get("nearest_candidate")
        if not finding["joined"] and nearest is not None:
            a, b = nodes[nearest["from"]][0], nodes[nearest["to"]][0]
            wanted = broken_limits(a, b, limits)
            if finding["kind"] == "isolated":
                wanted = sorted(set(wanted) | set(broken_limits(b, a, limits)))
            if sorted(nearest["breaks"]) != sorted(wanted) or not wanted:
                failures.append(f"{name}: nearest candidate {nearest} breaks {wanted}")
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
    # The map's own limits, then tight ones under which many pieces cannot be joined.
    runs = {"own limits": [], "tight limits": ["--max-link", "900", "--max-climb", "3", "--max-fall", "12"]}
    documents = {}
    with tempfile.TemporaryDirectory() as temporary:
        where = Path(args.keep or temporary)
        where.mkdir(parents=True, exist_ok=True)
        for name, nodes in maps.items():
            write_map(where / f"{name}.tzk", nodes)
        for run_name, options in runs.items():
            run = subprocess.run([args.nodetools, "check", "--json", *options, str(where)], capture_output=True,
                                 check=False)
            if run.returncode not in (0, 2) or run.stderr:
                print(f"nodetools exited with {run.returncode}: {run.stderr.decode(errors='replace')}")
                return 1
            documents[run_name] = json.loads(run.stdout)

    failures = []
    for run_name, document in documents.items():
        files = {Path(f["path"]).stem: f for f in document["files"]}
        if sorted(files) != sorted(maps):
            failures.append(f"maps checked: {sorted(files)}, written: {sorted(maps)}")
        for name, nodes in sorted(maps.items()):
            if name not in files:
                continue
            if run_name == "own limits":
                if files[name]["nodes"] != len(nodes):
                    failures.append(f"{name}: {files[name]['nodes']} nodes, written {len(nodes)}")
                failures += compare(name, expected(nodes), reported(files[name]))
                failures += one_way_path_failures(name, digraph(nodes), files[name])
            failures += [f"{run_name}: {failure}" for failure in mend_failures(name, nodes, digraph(nodes), files[name])]
        kinds, joined, apart, links, merges = {}, 0, 0, 0, 0
        for file in files.values():
            for finding in file["findings"]:
                kinds[finding["kind"]] = kinds.get(finding["kind"], 0) + 1
                if finding["kind"] in PIECE_KINDS:
                    joined += finding["joined"]
                    apart += not finding["joined"]
                    links += len(finding["suggested_links"])
                    merges += len(finding.get("suggested_merges", []))
        pieces = ", ".join(f"{kinds.get(kind, 0)} {kind}" for kind in PIECE_KINDS)
        print(f"{run_name}: {len(maps)} maps, {sum(len(m) for m in maps.values())} nodes, {pieces} "
              f"({joined} joined by {links} links and {merges} merges, {apart} not), {kinds.get('one-way-path', 0)} one-way paths")
    for failure in failures:
        print(failure)
    print("ok" if not failures else f"{len(failures)} differences")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
