"""Cross-checks `nodetools route` and `nodetools reach` with NetworkX on
generated maps: random graphs, grids (where many routes tie), chains, rings
joined by one-way bridges (traps and areas nothing reaches), nodes stacked
on a few points (links of no length), and nodes without a finite position,
which no route may pass.

route: the length equals NetworkX's dijkstra_path_length, each step is a
link, the steps add up to the length; no route gives exit 2 with the
reasons; FROM = TO is the zero-link route. reach (both directions): the
same nodes, lengths and fewest-links depths as NetworkX.

Usage: route_networkx_test.py --family NAME NODETOOLS [EMULATOR...]
"""
import argparse
import json
import math
import random
import subprocess
import sys
import tempfile
from pathlib import Path

import networkx as nx

from node_maps import SLOTS, Node, distance, edges, finite, stored_position, write_map


# ---------------------------------------------------------------------------
# Maps.

def scattered(rng, count):
    return {slot: Node((rng.uniform(-4000, 4000), rng.uniform(-4000, 4000), rng.uniform(-200, 200)))
            for slot in rng.sample(range(SLOTS), count)}


def random_map(rng, count, links):
    nodes = scattered(rng, count)
    slots = list(nodes)
    for node in nodes.values():
        node.entries = [rng.choice(slots) for _ in range(rng.randrange(0, links + 1))]
        if rng.random() < 0.2:  # broken entries, and one list cut short
            node.entries.insert(0, rng.choice([rng.randrange(SLOTS), 5000]))
        if rng.random() < 0.05:
            node.entries = node.entries[:1] + [-1] + node.entries[1:]
    return nodes


def grid_map(rng, side, one_way_share):
    """Nodes 10 units apart on a square (integer lengths: routes tie exactly)."""
    nodes = {}
    for row in range(side):
        for column in range(side):
            nodes[row * side + column] = Node((10.0 * column, 10.0 * row, 0.0))
    for row in range(side):
        for column in range(side):
            slot = row * side + column
            for neighbour in ((row, column + 1), (row + 1, column)):
                if neighbour[0] >= side or neighbour[1] >= side:
                    continue
                other = neighbour[0] * side + neighbour[1]
                nodes[slot].entries.append(other)
                if rng.random() >= one_way_share:
                    nodes[other].entries.append(slot)
    return nodes


def chain_map(rng, count, two_way):
    nodes = scattered(rng, count)
    slots = list(nodes)
    for a, b in zip(slots, slots[1:]):
        nodes[a].entries.append(b)
        if two_way:
            nodes[b].entries.append(a)
    return nodes


def trap_map(rng, count, areas, bridges):
    """Two-way rings joined by one-way bridges: pieces a bot enters and
    cannot leave, and pieces nothing reaches."""
    nodes = scattered(rng, count)
    slots = list(nodes)
    cuts = sorted(rng.sample(range(1, count), areas - 1))
    rings = [slots[a:b] for a, b in zip([0] + cuts, cuts + [count])]
    for ring in rings:
        for a, b in zip(ring, ring[1:] + ring[:1]):
            if a != b:
                nodes[a].entries.append(b)
                nodes[b].entries.append(a)
    for _ in range(bridges):
        a, b = rng.sample(rings, 2)
        nodes[rng.choice(a)].entries.append(rng.choice(b))
    return nodes


def stacked_map(rng, count, points, links):
    """Nodes on a few shared points: many links of no length, routes tied at
    every length, and self-links."""
    spots = [(rng.uniform(-500, 500), rng.uniform(-500, 500), 0.0) for _ in range(points)]
    nodes = {slot: Node(rng.choice(spots)) for slot in rng.sample(range(SLOTS), count)}
    slots = list(nodes)
    for slot, node in nodes.items():
        node.entries = [rng.choice(slots) for _ in range(rng.randrange(0, links + 1))] + [slot]
    return nodes


def with_bad_positions(rng, nodes, count):
    for slot in rng.sample(sorted(nodes), count):
        nodes[slot].position = rng.choice([(math.nan, 0.0, 0.0), (0.0, math.inf, 0.0), (0.0, 0.0, -math.inf)])
    return nodes


FAMILIES = {
    "random": lambda rng: {f"random-{i}": random_map(rng, rng.randrange(2, 600), rng.choice([1, 2, 4, 16]))
                           for i in range(8)} | {"random-full": random_map(rng, SLOTS, 6)},
    "grid": lambda rng: {f"grid-{i}": grid_map(rng, rng.randrange(2, 40), rng.choice([0.0, 0.0, 0.2]))
                         for i in range(6)} | {"grid-full": grid_map(rng, 64, 0.0)},
    "chain": lambda rng: {f"chain-{i}": chain_map(rng, rng.randrange(2, 500), i % 2 == 0) for i in range(6)},
    "trap": lambda rng: {f"trap-{i}": trap_map(rng, rng.randrange(10, 500), rng.randrange(2, 8), rng.randrange(1, 8))
                         for i in range(8)},
    "stacked": lambda rng: {f"stacked-{i}": stacked_map(rng, rng.randrange(2, 400), rng.randrange(1, 12), 3)
                            for i in range(6)},
    "bad-position": lambda rng: {f"bad-{i}": with_bad_positions(rng, random_map(rng, 300, 3), 20) for i in range(4)},
}


# ---------------------------------------------------------------------------
# NetworkX's answers.

def weighted_digraph(nodes):
    """The links between nodes with finite positions, weighted by 3-D length."""
    graph = nx.DiGraph()
    graph.add_nodes_from(slot for slot, node in nodes.items() if finite(node))
    for a, b in edges(nodes):
        if a in graph and b in graph:
            graph.add_edge(a, b, weight=distance(nodes[a], nodes[b]))
    return graph


def close(a, b):
    return math.isclose(a, b, rel_tol=1e-9, abs_tol=1e-9)


# ---------------------------------------------------------------------------
# Runs.

class Runner:
    def __init__(self, nodetools, emulator):
        self.command = emulator + [nodetools]
        self.emulated = bool(emulator)

    def run(self, *arguments):
        return subprocess.run(self.command + [str(a) for a in arguments], capture_output=True, text=True, check=False)


def check_reach(runner, path, nodes, graph, start, failures):
    for flag, view in (([], graph), (["--to"], graph.reverse(copy=False))):
        run = runner.run("reach", path, start, "--json", *flag)
        if start not in graph:  # no finite position: refused
            if run.returncode != 1 or "has no finite position" not in run.stderr:
                failures.append(f"{path.stem}: reach {start} {flag}: exit {run.returncode}: {run.stderr}")
            continue
        if run.returncode != 0:
            failures.append(f"{path.stem}: reach {start} {flag}: exit {run.returncode}: {run.stderr}")
            continue
        got = {n["slot"]: (n["depth"], n["length"]) for n in json.loads(run.stdout)["nodes"]}
        lengths = nx.single_source_dijkstra_path_length(view, start)
        depths = nx.single_source_shortest_path_length(view, start)
        if sorted(got) != sorted(lengths):
            failures.append(f"{path.stem}: reach {start} {flag}: {len(got)} nodes, NetworkX {len(lengths)}")
            continue
        for slot, (depth, length) in got.items():
            if depth != depths[slot] or not close(length, lengths[slot]):
                failures.append(f"{path.stem}: reach {start} {flag}: slot {slot} at {depth} links, {length}; "
                                f"NetworkX {depths[slot]}, {lengths[slot]}")
                break


def nearest_reached(nodes, graph, start, to):
    reached = nx.descendants(graph, start) | {start}
    return min(reached, key=lambda s: (distance(nodes[s], nodes[to]), s))


def check_route(runner, path, nodes, graph, start, to, failures, tally):
    name = f"{path.stem}: route {start} {to}"
    run = runner.run("route", path, start, to, "--json")
    found = start == to or (start in graph and to in graph and nx.has_path(graph, start, to))
    tally["routes" if found else "no route"] += 1
    if found:
        if run.returncode != 0:
            failures.append(f"{name}: exit {run.returncode}: {run.stderr}")
            return
        route = json.loads(run.stdout)
        slots, length = route["slots"], route["length"]
        want = 0.0 if start == to else nx.dijkstra_path_length(graph, start, to)
        steps = list(zip(slots, slots[1:]))
        if slots[:1] != [start] or slots[-1:] != [to] or route["links"] != len(steps):
            failures.append(f"{name}: {route}")
        elif not all(graph.has_edge(a, b) for a, b in steps):
            failures.append(f"{name}: a step is not a link: {slots}")
        elif not close(length, want) or not close(sum(distance(nodes[a], nodes[b]) for a, b in steps), length):
            failures.append(f"{name}: length {length}, NetworkX {want}")
        return
    expected_line = f"no route from slot {start} to slot {to}"
    if run.returncode != 2 or run.stdout or expected_line not in run.stderr:
        failures.append(f"{name}: no route expected, got exit {run.returncode}: {run.stdout} {run.stderr}")
    elif start in graph and to in graph:
        nearest = nearest_reached(nodes, graph, start, to)
        named = f"slot {start} reaches no node nearer to slot {to} than itself" if nearest == start else \
            f"reaches is slot {nearest} "
        if named not in run.stderr:
            failures.append(f"{name}: nearest reached node {nearest} not named: {run.stderr}")
    elif "has no finite position" not in run.stderr:
        failures.append(f"{name}: the end without a finite position not named: {run.stderr}")


def check_position_ends(runner, path, nodes, start, to, failures):
    """FROM and TO given as the exact positions of their nodes route alike."""
    if not (finite(nodes[start]) and finite(nodes[to])):
        return
    # On a point shared by another node the position may name that node.
    shared = lambda slot: any(stored_position(n) == stored_position(nodes[slot]) for s, n in nodes.items() if s != slot)
    if shared(start) or shared(to):
        return
    by_slot = runner.run("route", path, start, to, "--json")
    at = [",".join(repr(v) for v in stored_position(nodes[s])) for s in (start, to)]
    by_position = runner.run("route", path, *at, "--json")
    # Another node at the same position may be chosen (ties go to the lower slot).
    if by_slot.returncode == 0 and by_position.returncode == 0 and by_slot.stdout != by_position.stdout:
        if json.loads(by_slot.stdout)["length"] != json.loads(by_position.stdout)["length"]:
            failures.append(f"{path.stem}: route by position {at}: {by_position.stdout} vs {by_slot.stdout}")


def check_map(runner, path, nodes, rng, failures, tally):
    graph = weighted_digraph(nodes)
    slots = sorted(nodes)
    # Under an emulator (valgrind: seconds a run) fewer ends per map.
    starts = rng.sample(slots, min(1 if runner.emulated else 3, len(slots)))
    for start in starts:
        check_reach(runner, path, nodes, graph, start, failures)
    for start in starts:
        for to in rng.sample(slots, min(2 if runner.emulated else 4, len(slots))) + [start]:
            check_route(runner, path, nodes, graph, start, to, failures, tally)
    check_position_ends(runner, path, nodes, starts[0], slots[-1], failures)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--family", choices=sorted(FAMILIES), required=True)
    parser.add_argument("--seed", type=int, default=20261221)
    parser.add_argument("nodetools")
    parser.add_argument("emulator", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    rng = random.Random(f"{args.seed}-{args.family}")
    runner = Runner(args.nodetools, args.emulator)
    failures = []
    tally = {"routes": 0, "no route": 0}
    with tempfile.TemporaryDirectory() as temporary:
        maps = FAMILIES[args.family](rng)
        for name, nodes in maps.items():
            path = Path(temporary) / f"{name}.tzk"
            write_map(path, nodes)
            check_map(runner, path, nodes, rng, failures, tally)
    for failure in failures:
        print(failure)
    print(f"{args.family}: {len(maps)} maps, {tally['routes']} routes, {tally['no route']} without: {'ok' if not failures else str(len(failures)) + ' differences'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
