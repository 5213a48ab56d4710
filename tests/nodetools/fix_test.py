#!/usr/bin/python3
"""nodetools fix end to end: bad entries appended to clean maps are removed
to give the clean file back byte for byte, a second fix finds nothing and
copies the map to -o unchanged, the graph stays NetworkX's, stacked nodes
merge as NetworkX contracts them, the dry run and the JSON, and the bridges:
walkable, never a new finding of check, one finding's alone with --only.

Usage: fix_test.py NODETOOLS VARKEL TUMBRIN [--only NAME]
"""
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

import networkx as nx

sys.path.insert(0, str(Path(__file__).parent))
from node_files import ENTRIES, NodeFile, Record, SLOTS, UNDER_VALGRIND, same_graph, test_arguments  # noqa: E402

ARGS, ONLY = test_arguments(sys.argv[1:])
NODETOOLS, VARKEL, TUMBRIN = ARGS[:3]
# Under valgrind every process takes seconds: fewer maps.
MAPS = 4 if UNDER_VALGRIND else 12


def nodetools(*args, cwd):
    return subprocess.run([NODETOOLS, *args], cwd=cwd, capture_output=True, timeout=600)


def clean_map(rng):
    """Distinct links between used slots; entries after each list's end -1."""
    m = NodeFile()
    slots = sorted(rng.sample(range(SLOTS), rng.randrange(5, 60)))
    for slot in slots:
        links = rng.sample([s for s in slots if s != slot], min(len(slots) - 1, rng.randrange(0, 8)))
        m.records[slot] = Record.at(rng.randrange(-3000, 3000), rng.randrange(-3000, 3000), 0, links,
                                    bits=rng.randrange(0, 2**31))
    return m, slots


def damage(rng, m, slots):
    """Appends bad entries after some lists (into their -1 tail)."""
    free = [s for s in range(SLOTS) if s not in slots]
    for slot in rng.sample(slots, max(1, len(slots) // 3)):
        links = m.records[slot].links()
        room = ENTRIES - len(links)
        bad = [rng.choice([4096, 70000, 2**31 - 1, slot, rng.choice(free)] + links[:1]) for _ in range(rng.randrange(0, room + 1))]
        m.records[slot].entries[len(links):len(links) + len(bad)] = bad


class FixTest(unittest.TestCase):
    def setUp(self):
        self.dir = Path(tempfile.mkdtemp(prefix="fix-test-"))

    def tearDown(self):
        shutil.rmtree(self.dir)

    def test_appended_bad_entries_removed_to_the_clean_file(self):
        rng = random.Random(15)
        for number in range(MAPS):
            clean, slots = clean_map(rng)
            damaged = NodeFile.parse(clean.bytes())
            damage(rng, damaged, slots)
            damaged.write(self.dir / "damaged.tzk")
            result = nodetools("fix", "damaged.tzk", "-o", "fixed.tzk", cwd=self.dir)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual((self.dir / "fixed.tzk").read_bytes(), clean.bytes(), f"map {number}")
            self.assertTrue(same_graph(damaged.graph(), NodeFile.read(self.dir / "fixed.tzk").graph()))
            again = nodetools("fix", "fixed.tzk", "-o", "twice.tzk", cwd=self.dir)
            self.assertEqual((again.returncode, again.stdout),
                             (0, b"fixed.tzk: nothing to fix; copied unchanged to twice.tzk\n"))
            self.assertEqual((self.dir / "twice.tzk").read_bytes(), clean.bytes())
            in_place = nodetools("fix", "fixed.tzk", "--in-place", cwd=self.dir)
            self.assertEqual(in_place.stdout, b"fixed.tzk: nothing to fix\n")
            self.assertFalse((self.dir / "fixed.tzk.bak").exists())
        for program in (VARKEL, TUMBRIN):
            loaded = subprocess.run([program, "fixed"], cwd=self.dir, capture_output=True, timeout=600)
            self.assertIn(b"nodes loaded out of 4096.", loaded.stdout)
        self.assertIn(nodetools("check", "fixed.tzk", cwd=self.dir).returncode, (0, 2))

    def test_each_kind_of_entry_one_line_and_json(self):
        m = NodeFile()
        m.records[0] = Record.at(0, 0, 0, [1, 5000, 9, 0, 1, -3, 4096])  # after -3: not a list entry
        m.records[1] = Record.at(100, 0, 0, [0])
        m.write(self.dir / "m.tzk")
        expected = ["m.tzk: slot 0: removed entry 5000 (outside the table)",
                    "m.tzk: slot 0: removed entry 9 (an unused slot)",
                    "m.tzk: slot 0: removed entry 0 (a link to itself)",
                    "m.tzk: slot 0: removed entry 1 (repeated)",
                    "m.tzk: 4 fixes (dry run: nothing written)"]
        result = nodetools("fix", "m.tzk", "--dry-run", cwd=self.dir)
        self.assertEqual(result.stdout.decode().splitlines(), expected)
        document = json.loads(nodetools("fix", "m.tzk", "--json", "-o", "out.tzk", cwd=self.dir).stdout)
        self.assertEqual([(f["kind"], f["target"]) for f in document["fixes"]],
                         [("outside-table", 5000), ("unused-slot", 9), ("self-link", 0), ("repeated", 1)])
        self.assertEqual((document["count"], document["written"], document["dry_run"]), (4, "out.tzk", False))
        self.assertEqual(NodeFile.read(self.dir / "out.tzk").records[0].entries[:8], [1, -1, -1, -1, -1, -3, 4096, -1])
        self.assertEqual(sorted(p.name for p in self.dir.iterdir()), ["m.tzk", "out.tzk"])

    def test_merge_stacked_contracts_like_networkx(self):
        rng = random.Random(7)
        for number in range(8):
            m, slots = clean_map(rng)
            stacked = rng.sample(slots, 3)
            for slot in stacked[1:]:
                m.records[slot].origin = list(m.records[stacked[0]].origin)
            for slot in slots:  # at most 5 links each: room for the merges
                m.records[slot].entries = (m.records[slot].links()[:5] + [-1] * ENTRIES)[:ENTRIES]
            m.write(self.dir / "m.tzk")
            expected = m.graph()
            # Of the lowest two the node with more links stays, then again with the third.
            group = sorted(stacked)
            while len(group) > 1:
                a, b = group[0], group[1]
                keep, gone = (b, a) if expected.degree(b) > expected.degree(a) else (a, b)
                expected = nx.DiGraph(nx.contracted_nodes(expected, keep, gone, self_loops=False))
                group = sorted([keep] + group[2:])
            for _, data in expected.nodes(data=True):
                data.pop("contraction", None)
            result = nodetools("fix", "m.tzk", "--merge-stacked", "--in-place", "--no-backup", cwd=self.dir)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertTrue(same_graph(NodeFile.read(self.dir / "m.tzk").graph(), expected), f"map {number}")
            self.assertEqual(result.stdout.decode().count("(same position)"), 2)

    def test_merge_stacked_within_min_spacing_keeps_the_node_with_more_links(self):
        """Copies closer than min_spacing (8 by default) merge, not only those
        at one position; nodes further apart stay."""
        # 0 and 3 link to 1 and 2: name: (position of 2, links of 1, links of 2, the line wanted or None)
        cases = {
            "5 apart, 2 has more links": ((3, 4, 0), [0], [0, 3], "slot 2: merged slot 1 into it (stacked, 5.0 units apart)"),
            "equal links: the lower slot": ((0, 4, 0), [0], [3], "slot 1: merged slot 2 into it (stacked, 4.0 units apart)"),
            "at one position": ((0, 0, 0), [0, 3], [0], "slot 1: merged slot 2 into it (same position)"),
            "9 apart": ((0, 9, 0), [0], [3], None),
        }
        for name, (at, links_1, links_2, line) in cases.items():
            m = NodeFile()
            m.records[0] = Record.at(100, 0, 0, [1, 2])
            m.records[1] = Record.at(0, 0, 0, links_1)
            m.records[2] = Record.at(*at, links_2)
            m.records[3] = Record.at(0, 100, 0, [1, 2])
            m.write(self.dir / "m.tzk")
            lines = nodetools("fix", "m.tzk", "--merge-stacked", "--dry-run", cwd=self.dir).stdout.decode().splitlines()
            self.assertEqual(lines[:-1], [f"m.tzk: {line}"] if line else [], name)

    def test_merge_stacked_twice_changes_nothing(self):
        """A merge refused for 17 links must not fit on the second run: not
        because a bad entry counted in it was removed after it, nor because
        a later merge of the group shortened the list."""
        def stacked(a_links, b_links, c_links=None):
            m = NodeFile()
            for slot in range(10, 30):
                m.records[slot] = Record.at(slot * 10, 50, 0)
            for slot, links in ((0, a_links), (1, b_links), (2, c_links)):
                if links is not None:
                    m.records[slot] = Record.at(5, 5, 5, links)
            return m
        cases = {"bad entry": stacked(list(range(10, 20)), [5000] + list(range(20, 26))),
                 "shortened by a merge": stacked(list(range(10, 20)), [0, 2] + list(range(20, 26)), [])}
        for name, m in cases.items():
            m.write(self.dir / "m.tzk")
            first = nodetools("fix", "m.tzk", "--merge-stacked", "-o", "once.tzk", cwd=self.dir)
            self.assertEqual(first.returncode, 0, first.stderr)
            self.assertIn("merged slot 1 into it", first.stdout.decode(), name)
            again = nodetools("fix", "once.tzk", "--merge-stacked", "--dry-run", cwd=self.dir)
            self.assertEqual(again.stdout, b"once.tzk: nothing to fix\n", name)
            self.assertEqual(len(NodeFile.read(self.dir / "once.tzk").records[0].links()), 16, name)

    def check(self, name, *options):
        result = nodetools("check", "--json", *options, name, cwd=self.dir)
        self.assertIn(result.returncode, (0, 2), result.stderr)
        return json.loads(result.stdout)["files"][0]

    def test_bridges_join_every_joinable_piece_and_fix_twice_changes_nothing(self):
        rng = random.Random(11)
        for number in range(6):
            m = NodeFile()
            slots = rng.sample(range(SLOTS), 40)
            for i, slot in enumerate(slots):  # rings of 5, some one-way, some loose nodes
                ring = slots[i - i % 5:i - i % 5 + 5]
                links = [ring[(ring.index(slot) + 1) % len(ring)]]
                if rng.random() < 0.5:
                    links.append(ring[ring.index(slot) - 1])
                if rng.random() < 0.1:
                    links = []
                m.records[slot] = Record.at(rng.randrange(-3000, 3000), rng.randrange(-3000, 3000), rng.randrange(0, 40),
                                            links)
            m.write(self.dir / "m.tzk")
            before = self.check("m.tzk")
            result = nodetools("fix", "m.tzk", "--bridges", "-o", "joined.tzk", cwd=self.dir)
            self.assertEqual(result.returncode, 0, result.stderr)
            joined = NodeFile.read(self.dir / "joined.tzk").graph()
            self.assertLessEqual(set(m.graph().edges), set(joined.edges))
            # Every link added is one check suggested, printed with its length and rise.
            suggested = {(link["from"], link["to"]): link for f in before["findings"]
                         for link in f.get("suggested_links", [])}
            lines = [line for line in result.stdout.decode().splitlines() if "(suggested bridge" in line]
            self.assertEqual(len(lines), len(set(joined.edges) - set(m.graph().edges)), f"map {number}")
            for a, b in set(joined.edges) - set(m.graph().edges):
                link = suggested[(a, b)]
                self.assertIn(f"m.tzk: slot {a}: added a link to {b} (suggested bridge: {link['length']:.1f} units, ",
                              result.stdout.decode())
            # What is left is what no walkable link joins, and nothing is new but one-way paths.
            after = self.check("joined.tzk")
            mended = {"trap-area", "unreached-area", "detached-area", "mixed-area", "isolated", "dead-end"}
            self.assertEqual([f["slots"] for f in after["findings"] if f["kind"] in mended and f["joined"]], [])
            old = {(f["kind"], tuple(f["slots"])) for f in before["findings"]}
            new = [f for f in after["findings"] if f["kind"] not in mended | {"one-way-path"}
                   and (f["kind"], tuple(f["slots"])) not in old]
            self.assertEqual(new, [], f"map {number}")
            again = nodetools("fix", "joined.tzk", "--bridges", "--in-place", cwd=self.dir)
            self.assertEqual(again.stdout, b"joined.tzk: nothing to fix\n")
            self.assertFalse((self.dir / "joined.tzk.bak").exists())

    def test_bridges_take_the_merges_of_stacked_copies(self):
        """Nodes of rings copied onto nodes of other rings: fix makes the
        merges check suggests (the node with more links kept), and a piece
        joined by a merge is joined: no mended finding of the result says
        it can be joined, and a second fix finds nothing."""
        rng = random.Random(23)
        merged_any = False
        for number in range(6):
            m = NodeFile()
            slots = rng.sample(range(SLOTS), 30)
            where = {slot: (rng.randrange(-3000, 3000), rng.randrange(-3000, 3000), rng.randrange(0, 40)) for slot in slots}
            for slot in rng.sample(slots, 8):  # copies within 5 units of another node
                x, y, z = where[rng.choice(slots)]
                where[slot] = (x + rng.randrange(0, 4), y + rng.randrange(0, 4), z)
            for i, slot in enumerate(slots):  # one-way rings of 5, some loose nodes
                ring = slots[i - i % 5:i - i % 5 + 5]
                links = [] if rng.random() < 0.15 else [ring[(ring.index(slot) + 1) % len(ring)]]
                m.records[slot] = Record.at(*where[slot], links)
            m.write(self.dir / "m.tzk")
            before = self.check("m.tzk")
            suggested = {(merge["kept"], merge["merged"]) for f in before["findings"]
                         for merge in f.get("suggested_merges", [])}
            result = nodetools("fix", "m.tzk", "--bridges", "--json", "-o", "joined.tzk", cwd=self.dir)
            self.assertEqual(result.returncode, 0, result.stderr)
            fixes = json.loads(result.stdout)["fixes"]
            merges = {(f["slot"], f["target"]) for f in fixes if f["kind"] == "merged-stacked"}
            self.assertEqual(merges, suggested, f"map {number}")
            merged_any |= bool(merges)
            graph = m.graph()
            for kept, gone in merges:
                self.assertGreaterEqual((graph.degree(kept), -kept), (graph.degree(gone), -gone), f"map {number}")
            after = self.check("joined.tzk")
            mended = {"trap-area", "unreached-area", "detached-area", "mixed-area", "isolated", "dead-end"}
            self.assertEqual([f["slots"] for f in after["findings"] if f["kind"] in mended and f["joined"]], [],
                             f"map {number}")
            again = nodetools("fix", "joined.tzk", "--bridges", "--dry-run", cwd=self.dir)
            self.assertEqual(again.stdout, b"joined.tzk: nothing to fix\n", f"map {number}")
        self.assertTrue(merged_any)

    def test_bridges_never_make_a_finding(self):
        """A short bridge would pull the median below the map's own 510-unit
        links' quarter, so that they become long links: fix leaves it out."""
        m = NodeFile()
        chain = [0, 120, 630, 1140, 1650]  # two-way links of 120, 510, 510, 510
        for slot, x in enumerate(chain):
            m.records[slot] = Record.at(x, 0, 0, [s for s in (slot - 1, slot + 1) if 0 <= s < len(chain)])
        m.records[0].entries[1] = 5  # a drop into 5 and on to 6, 10 apart: median 315, limit 1260
        m.records[5] = Record.at(0, 10, 0, [6])
        m.records[6] = Record.at(10, 10, 0, [])
        m.write(self.dir / "m.tzk")
        self.assertEqual([f["kind"] for f in self.check("m.tzk")["findings"] if f["kind"] == "long-link"], [])
        result = nodetools("fix", "m.tzk", "--bridges", "--json", "-o", "out.tzk", cwd=self.dir)
        self.assertEqual(result.returncode, 0, result.stderr)
        document = json.loads(result.stdout)
        self.assertEqual(document["fixes"], [])
        self.assertTrue(document["notes"])
        self.assertTrue(all("left out: check would find long-link" in note for note in document["notes"]), document)
        self.assertIn(b"left out: check would find long-link", result.stderr)
        self.assertEqual((self.dir / "out.tzk").read_bytes(), (self.dir / "m.tzk").read_bytes())

    def test_only_mends_the_one_finding(self):
        m = NodeFile()
        m.records[0] = Record.at(0, 0, 0, [1, 4, 7])  # a ramp 0-3, a drop down a shaft into 4, a drop into 7
        m.records[1] = Record.at(100, 0, 0, [0, 2])
        m.records[2] = Record.at(200, 0, -20, [1, 3])
        m.records[3] = Record.at(300, 0, -40, [2, 5000])  # a bad entry: --only leaves it
        m.records[4] = Record.at(0, 0, -60)
        m.records[7] = Record.at(-50, 0, 0)
        m.records[9] = Record.at(300, 60, -40)  # isolated, next to 3
        m.write(self.dir / "m.tzk")
        cases = {"4": [(4, 3)], "9": [(3, 9), (9, 3)], "7": [(7, 0)]}
        for only, links in cases.items():
            result = nodetools("fix", "m.tzk", "--bridges", "--only", only, "--json", "-o", "out.tzk", cwd=self.dir)
            self.assertEqual(result.returncode, 0, result.stderr)
            document = json.loads(result.stdout)
            self.assertEqual([(f["slot"], f["target"]) for f in document["fixes"]], links, only)
            self.assertEqual(set(NodeFile.read(self.dir / "out.tzk").graph().edges) - set(m.graph().edges), set(links))
            self.assertEqual(NodeFile.read(self.dir / "out.tzk").records[3].entries[:2], [2, 5000])
        # A trap left with a climb it cannot walk, a slot of no such finding, --only without --bridges.
        for args, status, message in ((["--max-climb", "10", "--only", "4"], 0, b"m.tzk: nothing to fix; copied"),
                                      (["--only", "1"], 1, b"slot 1 is in no reported finding that links mend"),
                                      (["--only", "4096"], 1, b"--only")):
            (self.dir / "out.tzk").unlink(missing_ok=True)
            result = nodetools("fix", "m.tzk", "--bridges", *args, "-o", "out.tzk", cwd=self.dir)
            self.assertEqual(result.returncode, status, result.stderr)
            self.assertIn(message, result.stdout + result.stderr)
            self.assertEqual((self.dir / "out.tzk").exists(), status == 0)
        # A finding the map's nodetools.toml accepts is left as it is.
        (self.dir / "nodetools.toml").write_text('[[accept]]\nmap = "m"\nkind = "trap-area"\nslots = [4]\n')
        accepted = nodetools("fix", "m.tzk", "--bridges", "--json", "--dry-run", cwd=self.dir)
        self.assertEqual([(f["slot"], f["target"]) for f in json.loads(accepted.stdout)["fixes"]],
                         [(3, 5000), (3, 9), (7, 0), (9, 3)], accepted.stderr)
        alone = nodetools("fix", "m.tzk", "--only", "4", "-o", "out.tzk", cwd=self.dir)
        self.assertEqual(alone.returncode, 1)
        self.assertIn(b"--only requires --bridges", alone.stderr)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + (["FixTest." + ONLY] if ONLY else []), verbosity=2)
