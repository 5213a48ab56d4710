#!/usr/bin/python3
"""nodetools export and import end to end: byte-exact round trips of odd
node files (any float bit pattern, odd version words, entries outside the
table, negative entries inside a list, unused slots with links, bytes after
the records), GraphML read by NetworkX, DOT drawn by neato -n, the CSV
tables, and hostile JSON refused with nothing written.

Usage: exchange_test.py NODETOOLS VARKEL TUMBRIN [--only NAME]
"""
import csv
import json
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

import networkx as nx

sys.path.insert(0, str(Path(__file__).parent))
from node_files import ENTRIES, NodeFile, Record, SLOTS, UNDER_VALGRIND, UNUSED_BITS, bits_float, float_bits, test_arguments  # noqa: E402

ARGS, ONLY = test_arguments(sys.argv[1:])
NODETOOLS, VARKEL, TUMBRIN = ARGS[:3]
# Under valgrind every process takes seconds: fewer maps.
ROUND_TRIPS = 4 if UNDER_VALGRIND else 16

ODD_FLOATS = [0x7FC00000, 0x7FA00001, 0xFFC12345, 0x7F800000, 0xFF800000, 0x80000000, 0x00000001, 0x807FFFFF,
              0x7F7FFFFF, 0x3DCCCCCD, UNUSED_BITS]


def nodetools(*args, cwd, input=None):
    return subprocess.run([NODETOOLS, *args], cwd=cwd, input=input, capture_output=True, timeout=600)


def odd_map(rng):
    m = NodeFile(version=rng.choice([1, 1, 0, 2, 0xFFFFFFFF, 0x80000000]),
                 trailing=rng.choice([b"", b"", bytes(rng.randrange(256) for _ in range(rng.randrange(1, 40)))]))
    for slot in rng.sample(range(SLOTS), rng.randrange(1, 300)):
        origin = [rng.choice(ODD_FLOATS) if rng.random() < 0.3 else rng.getrandbits(32) for _ in range(3)]
        entries = [rng.choice([rng.randrange(SLOTS), -1, rng.randrange(-2**31, 2**31), 4096]) for _ in range(ENTRIES)]
        m.records[slot] = Record(origin, entries, rng.randrange(-2**31, 2**31))
    return m


def graph_map(rng):
    m = NodeFile()
    slots = rng.sample(range(SLOTS), 60)
    for slot in slots:
        links = rng.sample(slots, rng.randrange(0, 6)) + [rng.choice([5000, slot])]
        m.records[slot] = Record.at(rng.uniform(-4000, 4000), rng.uniform(-4000, 4000), rng.uniform(0, 50), links,
                                    bits=rng.randrange(-2**31, 2**31))
    m.records[slots[0]].origin[0] = 0x7FC00000  # a NaN x
    return m


def listing(folder):
    return {p.name: p.read_bytes() for p in sorted(Path(folder).iterdir())}


class ExchangeTest(unittest.TestCase):
    def setUp(self):
        self.dir = Path(tempfile.mkdtemp(prefix="exchange-test-"))

    def tearDown(self):
        shutil.rmtree(self.dir)

    def test_round_trip_is_byte_exact_for_odd_files(self):
        rng = random.Random(4)
        for number in range(ROUND_TRIPS):
            original = odd_map(rng).bytes()
            (self.dir / "odd.tzk").write_bytes(original)
            exported = nodetools("export", "odd.tzk", "--format", "json", cwd=self.dir)
            self.assertEqual(exported.returncode, 0, exported.stderr)
            json.loads(exported.stdout)
            imported = nodetools("import", "-", "-o", "back.tzk", cwd=self.dir, input=exported.stdout)
            self.assertEqual(imported.returncode, 0, imported.stderr)
            self.assertEqual((self.dir / "back.tzk").read_bytes(), original, f"map {number}")
            # The same document laid out otherwise takes the full reader: the same file.
            relaid = json.dumps(json.loads(exported.stdout), indent=1).encode()
            imported = nodetools("import", "-", "-o", "relaid.tzk", cwd=self.dir, input=relaid)
            self.assertEqual(imported.returncode, 0, imported.stderr)
            self.assertEqual((self.dir / "relaid.tzk").read_bytes(), original, f"map {number}, relaid")
            if number < 3:
                # Fields in another order and unknown ones of every shape (known names inside them
                # included), skipped unread: the same file.
                doc = json.loads(exported.stdout)
                noise = [{}, [], 0, "s", None, {"slots": [1], "version": 9}, [[{"slot": 5}]]]
                doc = {"x": noise, **{key: doc[key] for key in reversed(list(doc))}}
                doc["slots"] = [{"note": noise, **{key: s[key] for key in reversed(list(s))}} for s in doc["slots"]]
                imported = nodetools("import", "-", "-o", "noisy.tzk", cwd=self.dir, input=json.dumps(doc).encode())
                self.assertEqual(imported.returncode, 0, imported.stderr)
                self.assertEqual((self.dir / "noisy.tzk").read_bytes(), original, f"map {number}, noisy")
        if UNDER_VALGRIND:
            return
        # 40 MiB after the records (the tools read up to 64): an 80 MiB document that imports.
        original = odd_map(rng).bytes() + bytes(range(256)) * (40 << 12)
        (self.dir / "big.tzk").write_bytes(original)
        self.assertEqual(nodetools("export", "big.tzk", "--format", "json", "-o", "big.json", cwd=self.dir).returncode, 0)
        imported = nodetools("import", "big.json", "-o", "back.tzk", cwd=self.dir)
        self.assertEqual(imported.returncode, 0, imported.stderr)
        self.assertTrue((self.dir / "back.tzk").read_bytes() == original)

    def test_json_reads_as_documented(self):
        m = NodeFile(version=7)
        m.records[3] = Record([0x3FC00000, 0x80000000, 0x7FC00001], [4, -1, 9], bits=-5)
        m.write(self.dir / "m.tzk")
        document = json.loads(nodetools("export", "m", "--format", "json", cwd=self.dir).stdout)
        self.assertEqual((document["format"], document["format_version"], document["version"]),
                         ("nodetools-node-file", 1, 7))
        self.assertEqual(len(document["slots"]), SLOTS)
        self.assertEqual(document["slots"][3], {"slot": 3, "used": True, "position": [1.5, "0x80000000", "0x7fc00001"],
                                                "entries": [4, -1, 9] + [-1] * 13, "bits": -5})
        self.assertEqual(document["slots"][4]["position"], [9999, 9999, 9999])
        self.assertFalse(document["slots"][4]["used"])
        self.assertNotIn("trailing", document)
        # "-o -" is standard output, as without -o; no file named "-" appears.
        self.assertEqual(nodetools("export", "m", "--format", "json", "-o", "-", cwd=self.dir).stdout,
                         nodetools("export", "m", "--format", "json", cwd=self.dir).stdout)
        self.assertFalse((self.dir / "-").exists())

    def test_imported_files_read_by_every_program(self):
        m = graph_map(random.Random(3))
        m.write(self.dir / "m.tzk")
        exported = nodetools("export", "m.tzk", "--format", "json", "-o", "m.json", cwd=self.dir)
        self.assertEqual(exported.returncode, 0, exported.stderr)
        self.assertEqual(nodetools("import", "m.json", "-o", "back.tzk", cwd=self.dir).returncode, 0)
        highest = max(m.used())
        tumbrin = subprocess.run([TUMBRIN, "back"], cwd=self.dir, capture_output=True, timeout=600)
        self.assertIn(f"{highest + 1} nodes loaded out of 4096.".encode(), tumbrin.stdout)
        varkel = subprocess.run([VARKEL, "back"], cwd=self.dir, capture_output=True, timeout=600)
        self.assertIn(f"{highest} nodes loaded out of 4096.".encode(), varkel.stdout)
        self.assertIn(nodetools("check", "back.tzk", cwd=self.dir).returncode, (0, 2))

    def test_graphml_dot_and_csv_carry_the_graph(self):
        m = graph_map(random.Random(9))
        m.write(self.dir / "m.tzk")
        expected = m.graph()
        for fmt, name in (("graphml", "m.graphml"), ("dot", "m.dot")):
            result = nodetools("export", "m.tzk", "--format", fmt, "-o", name, cwd=self.dir)
            self.assertEqual(result.returncode, 0, result.stderr)
        g = nx.read_graphml(self.dir / "m.graphml")
        self.assertEqual({int(n) for n in g.nodes}, set(expected.nodes))
        self.assertEqual({(int(a), int(b)) for a, b in g.edges}, set(expected.edges))
        for slot in expected.nodes:
            record = m.records[slot]
            data = g.nodes[str(slot)]
            for axis, bits in zip("xyz", record.origin):  # the float the shortest decimal stands for
                value = bits_float(bits)
                self.assertTrue(value != value and data[axis] != data[axis] or float_bits(data[axis]) == bits, (slot, axis))
            self.assertEqual(data["bits"], record.bits)
        # neato -n keeps the given positions: its plain output gives them back in inches.
        plain = subprocess.run(["neato", "-n", "-Tplain", str(self.dir / "m.dot")], capture_output=True, timeout=600)
        self.assertEqual(plain.returncode, 0, plain.stderr)
        placed = {int(f[1]): (float(f[2]), float(f[3])) for f in
                  (line.split() for line in plain.stdout.decode().splitlines()) if f[0] == "node"}
        finite = [s for s in expected.nodes if bits_float(m.records[s].origin[0]) == bits_float(m.records[s].origin[0])]
        self.assertEqual(set(placed), set(finite))  # the node with a NaN x is left out
        xs = {s: bits_float(m.records[s].origin[0]) for s in finite}
        ys = {s: bits_float(m.records[s].origin[1]) for s in finite}
        left, bottom = min(xs.values()), min(ys.values())
        for s in finite:  # neato moves the drawing so that it starts at 0
            self.assertAlmostEqual(placed[s][0] - placed[min(finite, key=xs.get)][0], (xs[s] - left) / 72, delta=0.02)
            self.assertAlmostEqual(placed[s][1] - placed[min(finite, key=ys.get)][1], (ys[s] - bottom) / 72, delta=0.02)
        result = nodetools("export", "m.tzk", "--format", "csv", "-o", "tables", cwd=self.dir)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(self.dir / "tables" / "nodes.csv") as f:
            nodes = list(csv.DictReader(f))
        with open(self.dir / "tables" / "links.csv") as f:
            links = {(int(r["from"]), int(r["to"])) for r in csv.DictReader(f)}
        self.assertEqual({int(r["slot"]) for r in nodes}, set(expected.nodes))
        self.assertEqual(links, set(expected.edges))
        self.assertEqual(nodetools("export", "m.tzk", "--format", "csv", cwd=self.dir).returncode, 1)

    def test_dot_arrowheads_are_sized_to_the_links(self):
        """neato -n draws each arrowhead a fraction of the map's usual link, on
        a map of short links and on one of long links alike."""
        for length in (8.0, 400.0):
            with self.subTest(length=length):
                m = NodeFile()
                for i in range(6):  # a one-way chain of equal links
                    m.records[i] = Record.at(length * i, 0, 0, [i + 1] if i < 5 else [])
                m.write(self.dir / "m.tzk")
                self.assertEqual(nodetools("export", "m.tzk", "--format", "dot", "-o", "m.dot", cwd=self.dir).returncode, 0)
                xdot = subprocess.run(["neato", "-n", "-Txdot", str(self.dir / "m.dot")], capture_output=True, timeout=600)
                self.assertEqual(xdot.returncode, 0, xdot.stderr)
                heads = re.findall(r'_hdraw_="[^"]*P 3 ([-0-9. ]+)"', xdot.stdout.decode())
                self.assertEqual(len(heads), 5)
                for head in heads:
                    xs = [float(v) for v in head.split()[0::2]]
                    self.assertGreater(max(xs) - min(xs), length / 10)
                    self.assertLess(max(xs) - min(xs), length / 3)

    def test_hostile_json_refused_and_nothing_written(self):
        m = NodeFile()
        m.records[0] = Record.at(1, 2, 3, [0])
        m.write(self.dir / "m.tzk")
        text = nodetools("export", "m.tzk", "--format", "json", cwd=self.dir).stdout.decode()
        doc = json.loads(text)

        def changed(change):
            d = json.loads(text)
            change(d)
            return json.dumps(d).encode()

        cases = [
            (b"", "not JSON"),
            (b"[1, 2]", "the document is not a JSON object"),
            (b'"nodetools-node-file"', "the document is not a JSON object"),
            (b"7", "the document is not a JSON object"),
            (b"{" * 100000, "nested more than 16 deep"),
            (b'{"format": "\xff\xfe"}', "not JSON"),
            (changed(lambda d: d.pop("slots")), 'the document: no "slots"'),
            (changed(lambda d: d.update(format="other")), ".format"),
            (changed(lambda d: d.update(version=-1)), ".version: -1 is outside 0 to 4294967295"),
            (changed(lambda d: d.update(version=2**64)), ".version"),
            (changed(lambda d: d["slots"].append(d["slots"][0])), ".slots: not an array of 4096"),
            (changed(lambda d: d["slots"][5].update(slot=6)), ".slots[5].slot"),
            (changed(lambda d: d["slots"][5].pop("bits")), '.slots[5]: no "bits"'),
            (changed(lambda d: d["slots"][5].update(bits="7")), '.slots[5].bits: "7" is not an integer'),
            (changed(lambda d: d["slots"][5].update(bits=2**31)), ".slots[5].bits: 2147483648 is outside"),
            (changed(lambda d: d["slots"][5].update(bits=2**64)), ".slots[5].bits: 1.8446744073709552e+19 is outside"),
            (changed(lambda d: d["slots"][5].update(bits=-2**63 - 1)), ".slots[5].bits: -9.223372036854776e+18 is outside"),
            (changed(lambda d: d["slots"][5]["entries"].__setitem__(3, 1.5)), ".slots[5].entries[3]: 1.5 is not an integer"),
            (changed(lambda d: d["slots"][5]["entries"].pop()), ".slots[5].entries: not an array of 16"),
            (changed(lambda d: d["slots"][0]["position"].__setitem__(1, 1e39)), ".slots[0].position[1]: 1e+39 is not finite"),
            (changed(lambda d: d["slots"][0]["position"].__setitem__(1, "0x7fc0")), ".slots[0].position[1]: neither"),
            (changed(lambda d: d["slots"][0]["position"].__setitem__(1, [1])), ".slots[0].position[1]: neither"),
            (changed(lambda d: d["slots"][0].update(used=False)), ".slots[0].used: false"),
            (changed(lambda d: d.update(trailing="abc")), ".trailing"),
            (text.replace('"bits":0}', '"bits":1' + "0" * 400 + "}", 1).encode(), "number overflow"),
            # What follows a NUL byte would go unread by the parser; nothing may follow the document.
            (text.encode() + b"\0garbage{{{", f"not JSON: a NUL byte at line 4099, column 1 (byte {len(text)})"),
            (text.encode() + b"garbage", "parse error at line 4099, column 1"),
            # A field given twice is refused, not resolved to either value.
            (text.replace('"version":1,', '"version":1,"version":2,', 1).encode(), ".version: given more than once"),
            (text.replace('{"slot":5,', '{"slot":5,"bits":3,', 1).encode(), ".slots[5].bits: given more than once"),
            # Refused where the shape breaks, not after the rest is read.
            (changed(lambda d: d["slots"].extend([{}] * 100000)), ".slots: not an array of 4096"),
            (changed(lambda d: d.update(version="7" * 100000)), ".version: \"" + "7" * 36 + "... is not an integer"),
            (changed(lambda d: d.update(version=[1])), ".version: [...] is not an integer"),
            (changed(lambda d: d["slots"][2].update(used={"a": 1})), ".slots[2].used: not true or false"),
        ]
        self.assertEqual(doc["slots"][0]["entries"][0], 0)
        before = listing(self.dir)
        for document, message in cases:
            result = nodetools("import", "-", "-o", "out.tzk", cwd=self.dir, input=document)
            self.assertEqual(result.returncode, 1, message)
            self.assertIn(message, result.stderr.decode(), document[:200])
            self.assertTrue(result.stderr.isascii(), result.stderr)
            self.assertEqual(listing(self.dir), before, message)
        dash = nodetools("import", "-", "-o", "-", cwd=self.dir, input=text.encode())
        self.assertIn("-o -: a node file is not written to standard output", dash.stderr.decode())
        self.assertEqual(listing(self.dir), before)
        (self.dir / "m.json").write_text(text)
        refused = nodetools("import", "m.json", "-o", "m.json", cwd=self.dir)
        self.assertIn("will not write over the input m.json", refused.stderr.decode())
        self.assertEqual(nodetools("export", "m.tzk", "--format", "json", "-o", "m.tzk", cwd=self.dir).returncode, 1)
        self.assertEqual((self.dir / "m.tzk").read_bytes(), m.bytes())
        # Nor through a link in the CSV folder.
        (self.dir / "tables").mkdir()
        os.symlink("../m.tzk", self.dir / "tables" / "links.csv")
        before = listing(self.dir / "tables")
        refused = nodetools("export", "m.tzk", "--format", "csv", "-o", "tables", cwd=self.dir)
        self.assertIn("will not write over the input m.tzk", refused.stderr.decode())
        self.assertEqual((self.dir / "m.tzk").read_bytes(), m.bytes())
        self.assertEqual(listing(self.dir / "tables"), before)
        # Both tables or neither: links.csv that cannot be written leaves no nodes.csv.
        (self.dir / "busy" / "links.csv").mkdir(parents=True)
        refused = nodetools("export", "m.tzk", "--format", "csv", "-o", "busy", cwd=self.dir)
        self.assertIn("cannot write busy/links.csv", refused.stderr.decode())
        self.assertEqual(sorted(p.name for p in (self.dir / "busy").iterdir()), ["links.csv"])
        # A table that is a device is written into, and the other one still written.
        (self.dir / "busy" / "links.csv").rmdir()
        os.symlink("/dev/null", self.dir / "busy" / "nodes.csv")
        self.assertEqual(nodetools("export", "m.tzk", "--format", "csv", "-o", "busy", cwd=self.dir).returncode, 0)
        self.assertTrue((self.dir / "busy" / "links.csv").read_text().startswith("from,to\n"))

    def test_full_disk(self):
        m = NodeFile()
        m.records[0] = Record.at(1, 2, 3)
        m.write(self.dir / "m.tzk")
        with open("/dev/full", "w") as full:
            lost = subprocess.run([NODETOOLS, "export", "m.tzk", "--format", "json"], cwd=self.dir, stdout=full,
                                  stderr=subprocess.PIPE, timeout=600)
        self.assertEqual(lost.returncode, 1)
        text = nodetools("export", "m.tzk", "--format", "json", cwd=self.dir).stdout
        result = nodetools("import", "-", "-o", "/dev/full", cwd=self.dir, input=text)
        self.assertEqual(result.returncode, 1)
        self.assertIn("No space left on device", result.stderr.decode())


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + (["ExchangeTest." + ONLY] if ONLY else []), verbosity=2)
