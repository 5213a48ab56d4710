"""Tests `nodetools diff --json` against a model of the two files on
generated pairs: a base map and a copy with one kind of change (nodes
added, removed, moved past or within the tolerance, other bits; links
added and removed, one-way links made two-way and back), then with all
of them mixed; a map against itself; a renumbered copy with --by-position.
The model works on the maps as written; for the findings it matches the
two `check --json` runs by kind and slot set, and pieces by overlap.

Usage: diff_model_test.py NODETOOLS [EMULATOR...]
"""
import copy
import json
import math
import random
import subprocess
import sys
import tempfile
from pathlib import Path

from node_maps import SLOTS, Node, edges, stored_position, write_map

SEVERITY = {"error": 0, "warning": 1, "note": 2}


# ---------------------------------------------------------------------------
# Maps and changes.

def base_map(rng, count):
    """Nodes well apart with two-way and one-way links, a detached ring and a
    trap ring (pieces for the findings), and a few broken entries."""
    slots = rng.sample(range(SLOTS), count)
    nodes = {s: Node((rng.uniform(-4000, 4000), rng.uniform(-4000, 4000), rng.uniform(0, 300)),
                     bits=rng.choice([0, 0, 1, 6])) for s in slots}
    main, ring, trap = slots[:count - 16], slots[count - 16:count - 8], slots[count - 8:]
    for a, b in zip(main, main[1:] + main[:1]):
        nodes[a].entries += [b]
        nodes[b].entries += [a]
    for _ in range(count // 3):
        a, b = rng.sample(main, 2)
        nodes[a].entries.append(b)
    for group in (ring, trap):
        for a, b in zip(group, group[1:] + group[:1]):
            nodes[a].entries.append(b)
            nodes[b].entries.append(a)
    nodes[main[0]].entries.append(trap[0])
    nodes[main[1]].entries.append(rng.choice([s for s in range(SLOTS) if s not in nodes]))
    for node in nodes.values():
        node.entries = node.entries[:15]
    return nodes


def free_slot(rng, nodes):
    return rng.choice([s for s in range(SLOTS) if s not in nodes])


def add_node(rng, nodes):
    slot, other = free_slot(rng, nodes), rng.choice(sorted(nodes))
    nodes[slot] = Node((rng.uniform(-4000, 4000), rng.uniform(-4000, 4000), 0.0), [other])
    if len(nodes[other].entries) < 16:
        nodes[other].entries.append(slot)


def remove_node(rng, nodes):
    del nodes[rng.choice(sorted(nodes))]  # the entries that led to it now lead to an empty slot


def move_node(rng, nodes, far):
    node = nodes[rng.choice(sorted(nodes))]
    x, y, z = node.position
    node.position = (x, y, z + (rng.uniform(1, 500) if far else 0.004))


def change_bits(rng, nodes):
    nodes[rng.choice(sorted(nodes))].bits ^= 1 << rng.randrange(0, 31)


def add_link(rng, nodes):
    a, b = rng.sample(sorted(nodes), 2)
    if len(nodes[a].entries) < 16:
        nodes[a].entries.insert(rng.randrange(0, len(nodes[a].entries) + 1), b)


def remove_link(rng, nodes):
    slot = rng.choice([s for s, n in nodes.items() if n.entries])
    nodes[slot].entries.pop(rng.randrange(len(nodes[slot].entries)))


def make_two_way(rng, nodes):
    one_way = sorted((a, b) for a, b in edges(nodes) if (b, a) not in edges(nodes))
    a, b = rng.choice(one_way)
    if len(nodes[b].entries) < 16:
        nodes[b].entries.append(a)


def make_one_way(rng, nodes):
    two_way = sorted((a, b) for a, b in edges(nodes) if (b, a) in edges(nodes))
    a, b = rng.choice(two_way)
    nodes[a].entries = [e for e in nodes[a].entries if e != b]


CHANGES = {
    "add-node": add_node, "remove-node": remove_node,
    "move-node": lambda rng, n: move_node(rng, n, True), "move-within-tolerance": lambda rng, n: move_node(rng, n, False),
    "change-bits": change_bits, "add-link": add_link, "remove-link": remove_link,
    "make-two-way": make_two_way, "make-one-way": make_one_way,
}


def renumbered(rng, nodes):
    """The same map with every node in another slot, its links following it."""
    order = rng.sample(range(SLOTS), len(nodes))
    new_of = dict(zip(sorted(nodes), order))
    moved = {}
    for slot, node in nodes.items():
        entries = [new_of.get(e, e) if 0 <= e < SLOTS else e for e in node.entries]
        moved[new_of[slot]] = Node(node.position, entries, node.bits)
    return moved, new_of


# ---------------------------------------------------------------------------
# The model.

def position_bits(node):
    import struct
    return struct.pack("<3f", *node.position)


def matching(old, new, by_position):
    if not by_position:
        return {s: s for s in old if s in new}
    waiting = {}
    for slot in sorted(old):
        waiting.setdefault(position_bits(old[slot]), []).append(slot)
    result = {}
    for slot in sorted(new):
        queue = waiting.get(position_bits(new[slot]))
        if queue:
            result[queue.pop(0)] = slot
    return result  # the generated maps need no near-position matching


def expected_nodes(old, new, new_of, tolerance):
    old_of = {b: a for a, b in new_of.items()}
    moved, bits = [], []
    for slot in sorted(new):
        if slot not in old_of:
            continue
        a, b = stored_position(old[old_of[slot]]), stored_position(new[slot])
        distance = math.dist(a, b)
        if position_bits(old[old_of[slot]]) != position_bits(new[slot]) and not distance <= tolerance:
            moved.append(slot)
        if old[old_of[slot]].bits != new[slot].bits:
            bits.append((slot, old[old_of[slot]].bits, new[slot].bits))
    return {"nodes_added": sorted(s for s in new if s not in old_of),
            "nodes_removed": sorted(s for s in old if s not in new_of), "nodes_moved": moved, "bits_changed": bits}


def expected_links(old, new, new_of):
    old_of = {b: a for a, b in new_of.items()}
    old_edges, new_edges = edges(old), edges(new)
    old_in_new = {(new_of[a], new_of[b]) for a, b in old_edges if a in new_of and b in new_of}
    added = sorted(e for e in new_edges if e not in old_in_new)
    removed = sorted((a, b) for a, b in old_edges
                     if not (a in new_of and b in new_of and (new_of[a], new_of[b]) in new_edges))
    kept = old_in_new & new_edges
    return {"links_added": added, "links_removed": removed,
            "links_now_two_way": sorted((b, a) for a, b in added if (b, a) in kept and (a, b) not in old_in_new),
            "links_now_one_way": sorted((new_of[b], new_of[a]) for a, b in removed
                                        if a in new_of and b in new_of and (new_of[b], new_of[a]) in kept)}


def piece_family(kind):
    if kind.endswith("-area"):
        return "area"
    return kind if kind in ("stacked-nodes", "one-way-path", "crowded-cell") else None


def expected_findings(before, after, new_of):
    def key(f, mapped):
        slots = [new_of.get(s, -1 - s) for s in f["slots"]] if mapped else f["slots"]
        return f["kind"], tuple(sorted(slots))
    waiting = {}
    for j, f in enumerate(after):
        waiting.setdefault(key(f, False), []).append(j)
    paired_before, paired_after = set(), set()
    for i, f in enumerate(before):
        queue = waiting.get(key(f, True))
        if queue:
            paired_after.add(queue.pop(0))
            paired_before.add(i)
    overlaps = []
    for i, f in enumerate(before):
        for j, g in enumerate(after):
            family = piece_family(f["kind"])
            if i in paired_before or j in paired_after or family is None or family != piece_family(g["kind"]):
                continue
            shared = len(set(key(f, True)[1]) & set(g["slots"]))
            if shared:
                overlaps.append((-shared, i, j))
    changed = []
    for _, i, j in sorted(overlaps):
        if i not in paired_before and j not in paired_after:
            paired_before.add(i)
            paired_after.add(j)
            changed.append((j, i))
    return {"findings_fixed": [f for i, f in enumerate(before) if i not in paired_before],
            "findings_new": [g for j, g in enumerate(after) if j not in paired_after],
            "findings_changed": [{"before": before[i], "after": after[j]} for j, i in sorted(changed)]}


def expected_exit(findings, fail_on):
    limit = SEVERITY[fail_on]
    if any(SEVERITY[f["severity"]] <= limit for f in findings["findings_new"]):
        return 2
    rose = [c for c in findings["findings_changed"]
            if SEVERITY[c["after"]["severity"]] <= limit and SEVERITY[c["after"]["severity"]] < SEVERITY[c["before"]["severity"]]]
    return 2 if rose else 0


# ---------------------------------------------------------------------------
# Runs.

class Case:
    def __init__(self, command, directory):
        self.command, self.directory = command, directory

    def run(self, *arguments):
        return subprocess.run(self.command + [str(a) for a in arguments], capture_output=True, text=True, check=False)

    def findings(self, path):
        run = self.run("check", "--json", path)
        return json.loads(run.stdout)["files"][0]["findings"]


def got_nodes(document):
    return {"nodes_added": document["nodes_added"], "nodes_removed": document["nodes_removed"],
            "nodes_moved": [m["slot"] for m in document["nodes_moved"]],
            "bits_changed": [(b["slot"], b["from"], b["to"]) for b in document["bits_changed"]]}


def compare(name, case, old, new, by_position=False, fail_on="error"):
    directory = case.directory
    old_path, new_path = directory / f"{name}-old.tzk", directory / f"{name}-new.tzk"
    write_map(old_path, old)
    write_map(new_path, new)
    flags = ["--json", "--fail-on", fail_on] + (["--by-position"] if by_position else [])
    run = case.run("diff", old_path, new_path, *flags)
    try:
        document = json.loads(run.stdout)
    except json.JSONDecodeError:
        return [f"{name}: exit {run.returncode}, not JSON: {run.stdout[:200]} {run.stderr}"]
    new_of = matching(old, new, by_position)
    want = expected_nodes(old, new, new_of, 0.01) | expected_links(old, new, new_of)
    want |= expected_findings(case.findings(old_path), case.findings(new_path), new_of)
    got = got_nodes(document) | {k: [tuple(x) for x in document[k]] for k in
                                 ("links_added", "links_removed", "links_now_two_way", "links_now_one_way")}
    got |= {k: document[k] for k in ("findings_fixed", "findings_new", "findings_changed")}
    want = {k: [tuple(x) if isinstance(x, list) else x for x in v] for k, v in want.items()}
    failures = [f"{name}: {k}: nodetools {got[k]}, model {want[k]}" for k in want if got[k] != want[k]]
    if by_position and sorted(map(tuple, document["renumbered"])) != sorted((a, b) for a, b in new_of.items() if a != b):
        failures.append(f"{name}: renumbered {document['renumbered'][:5]}...")
    if run.returncode != expected_exit(want, fail_on):
        failures.append(f"{name}: exit {run.returncode}, model {expected_exit(want, fail_on)}: {run.stderr}")
    return failures


def main():
    nodetools, emulator = sys.argv[1], sys.argv[2:]
    rng = random.Random(20261221)
    failures, pairs = [], 0
    with tempfile.TemporaryDirectory() as temporary:
        case = Case(emulator + [nodetools], Path(temporary))
        # Under an emulator (valgrind: seconds a run) one round of every kind of change.
        for round_ in range(1 if emulator else 3):
            base = base_map(rng, rng.randrange(40, 400))
            failures += compare(f"same-{round_}", case, base, copy.deepcopy(base))
            for name, change in CHANGES.items():
                changed = copy.deepcopy(base)
                change(rng, changed)
                failures += compare(f"{name}-{round_}", case, base, changed, fail_on=rng.choice(list(SEVERITY)))
                pairs += 1
            mixed = copy.deepcopy(base)
            for change in rng.choices(list(CHANGES.values()), k=12):
                change(rng, mixed)
            failures += compare(f"mixed-{round_}", case, base, mixed, fail_on="warning")
            moved, _ = renumbered(rng, base)
            failures += compare(f"renumbered-{round_}", case, base, moved, by_position=True)
            for change in rng.choices(list(CHANGES.values()), k=4):
                change(rng, moved)
            failures += compare(f"renumbered-mixed-{round_}", case, base, moved, by_position=True, fail_on="note")
            pairs += 4
    for failure in failures:
        print(failure)
    print(f"{pairs} pairs: {'ok' if not failures else str(len(failures)) + ' differences'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
