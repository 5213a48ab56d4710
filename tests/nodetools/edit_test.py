#!/usr/bin/python3
"""nodetools edit end to end: a NetworkX model of every operation on random
maps (graph and positions equal after each line, records the line does not
touch unchanged), refused lines, the safety rules of writing, and Varkel,
Tumbrin and check reading every file written.

Usage: edit_test.py NODETOOLS VARKEL TUMBRIN [--only NAME]
"""
import itertools
import os
import random
import resource
import shutil
import stat
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

import networkx as nx

sys.path.insert(0, str(Path(__file__).parent))
from node_files import ENTRIES, NodeFile, Record, SLOTS, UNDER_VALGRIND, bits_float, float_bits, same_graph, test_arguments  # noqa: E402

ARGS, ONLY = test_arguments(sys.argv[1:])
NODETOOLS, VARKEL, TUMBRIN = ARGS[:3]
# Under valgrind every process takes a second or more: fewer maps and lines.
MAPS, LINES = (3, 6) if UNDER_VALGRIND else (10, 20)


def nodetools(*args, cwd, input=None):
    return subprocess.run([NODETOOLS, *args], cwd=cwd, input=input, capture_output=True, timeout=600)


def listing(folder):
    """Every file in the folder with its bytes."""
    return {p.name: p.read_bytes() for p in sorted(Path(folder).iterdir())}


# ---------------------------------------------------------------------------
# Random maps and the model of each operation on a NetworkX graph.

def random_map(rng):
    m = NodeFile()
    slots = rng.sample(range(SLOTS), rng.randrange(8, 40))
    if rng.random() < 0.3:
        slots += [0, 1, 2]  # the lowest slots used, so add looks further
    slots = sorted(set(slots))
    for slot in slots:
        links = rng.sample([s for s in slots if s != slot], min(len(slots) - 1, rng.choice([0, 1, 2, 3, 15, 16])))
        record = Record.at(rng.randrange(-3000, 3000) + rng.random(), rng.randrange(-3000, 3000), rng.randrange(0, 9),
                           links, bits=rng.randrange(-2**31, 2**31))
        if len(links) < ENTRIES - 1:  # entries stored after the list's end
            record.entries[len(links) + 1:] = [rng.choice([-1, 5, 4095, 9000]) for _ in range(ENTRIES - len(links) - 1)]
        m.records[slot] = record
    if rng.random() < 0.5:  # an unused slot with stale entries
        free = [s for s in range(SLOTS) if s not in slots]
        m.records[rng.choice(free)].entries[:2] = [slots[0], slots[-1]]
    return m


# Every operation of the grammar, as docs/edit.md's table lists them; the
# model draws each (link twice as often, to grow the lists it then cuts).
OPERATIONS = ["link", "link-both", "unlink", "unlink-both", "delete", "add", "move", "merge"]


def documented_operations():
    lines = (Path(__file__).parents[2] / "docs" / "edit.md").read_text(encoding="utf-8").splitlines()
    head = lines.index("| operation | what it does |")
    rows = itertools.takewhile(lambda line: line.startswith("| `"), lines[head + 2:])
    return [row.split("`")[1].split()[0] for row in rows]


def random_line(rng, graph):
    used = sorted(graph.nodes)
    def slot():
        roll = rng.random()
        if roll < 0.9 and used:
            return str(rng.choice(used))
        return str(rng.choice([rng.randrange(SLOTS), 4096, 77777]))
    def coordinate():
        return rng.choice([str(rng.randrange(-4000, 4000)), f"{rng.uniform(-4000, 4000):.3f}", "-0", "1e3"])
    kind = rng.choice(["link"] + OPERATIONS)
    if kind == "add":
        return f"add {coordinate()} {coordinate()} {coordinate()}"
    if kind == "move":
        return f"move {slot()} {coordinate()} {coordinate()} {coordinate()}"
    if kind == "delete":
        return f"delete {slot()}"
    a = slot()
    if kind in ("unlink", "unlink-both") and graph.has_node(int(a)) and graph.out_degree(int(a)) and rng.random() < 0.7:
        return f"{kind} {a} {rng.choice(list(graph.successors(int(a))))}"
    return f"{kind} {a} {slot()}"


def position(words):
    return tuple(float_bits(float(w)) for w in words)


def model(graph, line):
    """The graph after the line, or None when it must be refused."""
    words = line.split()
    kind, args = words[0], words[1:]
    slots = [int(w) for w in args if kind not in ("add", "move")] if kind not in ("add", "move") else []
    if kind == "move":
        slots = [int(args[0])]
    if any(s >= SLOTS or not graph.has_node(s) for s in slots if kind not in ("unlink",)) or \
       (kind == "unlink" and (slots[0] >= SLOTS or slots[1] >= SLOTS or not graph.has_node(slots[0]))):
        return None
    g = graph.copy()
    if kind in ("link", "link-both"):
        a, b = slots
        if a == b:
            return None
        for x, y in ([(a, b)] if kind == "link" else [(a, b), (b, a)]):
            if not g.has_edge(x, y) and g.out_degree(x) >= ENTRIES:
                return None
        g.add_edge(a, b)
        if kind == "link-both":
            g.add_edge(b, a)
    elif kind in ("unlink", "unlink-both"):
        a, b = slots
        pairs = [(a, b)] if kind == "unlink" else [(a, b), (b, a)]
        for x, y in pairs:
            if g.has_edge(x, y):
                g.remove_edge(x, y)
    elif kind == "delete":
        g.remove_node(slots[0])
    elif kind == "add":
        free = min(s for s in range(SLOTS) if s not in g)
        g.add_node(free, pos=position(args))
    elif kind == "move":
        g.nodes[slots[0]]["pos"] = position(args[1:])
    elif kind == "merge":
        a, b = slots
        if a == b:
            return None
        merged = nx.contracted_nodes(g, a, b, self_loops=False, copy=True)
        if merged.out_degree(a) > ENTRIES:
            return None
        g = nx.DiGraph(merged)
        for _, data in g.nodes(data=True):
            data.pop("contraction", None)
    return g


def touched(line, before):
    """Slots whose records the line may change."""
    words = line.split()
    named = {int(w) for w in words[1:3] if w.isdigit() and int(w) < SLOTS}
    if words[0] == "add":
        return {min(s for s in range(SLOTS) if not before.records[s].used())}
    if words[0] == "move":
        return {int(words[1])}
    if words[0] in ("delete", "merge"):
        gone = int(words[-1])
        named |= {s for s in before.used() if gone in before.records[s].links()}
    return named


class EditTest(unittest.TestCase):
    def setUp(self):
        self.dir = Path(tempfile.mkdtemp(prefix="edit-test-"))

    def tearDown(self):
        shutil.rmtree(self.dir)

    def assertReadByEveryProgram(self, path):
        """Varkel, Tumbrin and check load the file (check may find defects)."""
        name = str(path.with_suffix(""))
        highest = max(NodeFile.read(path).used(), default=0)
        # Varkel may then stop on a position off its canvas: loading is what counts here.
        varkel = subprocess.run([VARKEL, name], capture_output=True, timeout=600, cwd=self.dir)
        self.assertIn(f"{highest} nodes loaded out of 4096.".encode(), varkel.stdout, varkel.stderr)
        tumbrin = subprocess.run([TUMBRIN, name], capture_output=True, timeout=600, cwd=self.dir)
        self.assertEqual(tumbrin.returncode, 0, tumbrin.stderr)
        self.assertIn(f"{highest + 1} nodes loaded out of 4096.".encode(), tumbrin.stdout)
        check = nodetools("check", str(path), cwd=self.dir)
        self.assertIn(check.returncode, (0, 2), check.stdout + check.stderr)

    def test_model_of_every_operation(self):
        self.assertEqual(OPERATIONS, documented_operations(), "the model draws every operation of docs/edit.md")
        rng = random.Random(18)
        for number in range(MAPS):
            current = self.dir / "m0.tzk"
            random_map(rng).write(current)
            for step in range(LINES):
                before = NodeFile.read(current)
                graph = before.graph()
                line = random_line(rng, graph)
                expected = model(graph, line)
                after_path = self.dir / f"m{step + 1}.tzk"
                result = nodetools("edit", str(current), line, "-o", str(after_path), cwd=self.dir)
                where = f"map {number} line {step + 1}: {line}: {result.stderr.decode()}"
                if expected is None:
                    self.assertEqual(result.returncode, 1, where)
                    self.assertFalse(after_path.exists(), where)
                    continue
                self.assertEqual(result.returncode, 0, where)
                after = NodeFile.read(after_path)
                self.assertTrue(same_graph(after.graph(), expected), where)
                may_change = touched(line, before)
                changed = {s for s in range(SLOTS) if before.records[s] != after.records[s]}
                self.assertLessEqual(changed, may_change, where)
                self.assertEqual((after.version, after.trailing), (before.version, before.trailing), where)
                if line.startswith("add"):
                    self.assertEqual(result.stdout.decode(), f"added slot {min(may_change)}\n", where)
                current.unlink()
                after_path.rename(current)
            self.assertReadByEveryProgram(current)

    def test_refusals_leave_the_folder_as_it_was(self):
        m = NodeFile()
        m.records[0] = Record.at(0, 0, 0, [1])
        m.records[1] = Record.at(50, 0, 0, [0])
        m.write(self.dir / "m.tzk")
        (self.dir / "ops.txt").write_text("link 0 1\n# fine so far\nlink 1 4096\n")
        os.link(self.dir / "m.tzk", self.dir / "hard.tzk")
        os.symlink("m.tzk", self.dir / "soft.tzk")
        before = listing(self.dir)
        cases = [
            (["m.tzk", "--ops", "ops.txt", "-o", "out.tzk"], "ops.txt:3: slot 4096 is outside the table (0-4095)"),
            (["m.tzk", "delete 5", "--in-place"], "operation 1: slot 5 is unused"),
            (["m.tzk", "link 0 1", "frob", "--in-place"], "operation 2: unknown operation 'frob'; nothing written\n"),
            (["m.tzk", "link", "0", "1", "--in-place"],
             "operation 1: link takes 2 arguments; nothing written (quote each operation: 'link 12 40')"),
            (["m.tzk", "delete 1", "-o", "m.tzk"], "will not write over the input m.tzk"),
            (["m.tzk", "delete 1", "-o", "hard.tzk"], "will not write over the input m.tzk"),
            (["m.tzk", "delete 1", "-o", "soft.tzk"], "will not write over the input m.tzk"),
            (["soft.tzk", "delete 1", "--in-place"], "soft.tzk is a symbolic link"),
            (["m.tzk", "delete 1"], "give -o OUT or --in-place"),
            (["m.tzk", "delete 1", "-o", "-"], "-o -: a node file is not written to standard output"),
            (["m.tzk", "-o", "out.tzk"], "no operations given"),
            (["m.tzk", "delete 1", "--ops", "ops.txt", "-o", "out.tzk"], "not both"),
            (["missing.tzk", "delete 1", "-o", "out.tzk"], "cannot read missing.tzk"),
        ]
        for args, message in cases:
            result = nodetools("edit", *args, cwd=self.dir)
            self.assertEqual(result.returncode, 1, args)
            self.assertIn(message, result.stderr.decode(), args)
            self.assertEqual(listing(self.dir), before, args)
        # Standard input is held to the size of an operations file (16 MiB).
        endless = nodetools("edit", "m.tzk", "--ops", "-", "-o", "out.tzk", cwd=self.dir, input=b"\n" * (17 << 20))
        self.assertEqual(endless.returncode, 1)
        self.assertIn("standard input holds more than 16 MiB of operations", endless.stderr.decode())
        self.assertEqual(listing(self.dir), before)

    def test_damaged_input_refused_as_check_refuses_it(self):
        good = NodeFile()
        good.records[0] = Record.at(0, 0, 0)
        (self.dir / "short.tzk").write_bytes(good.bytes()[:1000])
        (self.dir / "short\n.tzk").write_bytes(good.bytes()[:1000])  # named as check names it: quoted
        good.version = 2
        good.write(self.dir / "v2.tzk")
        for name in ("short.tzk", "short\n.tzk", "v2.tzk"):
            check = nodetools("check", name, cwd=self.dir)
            result = nodetools("edit", name, "add 1 2 3", "--in-place", cwd=self.dir)
            self.assertEqual(result.returncode, 1)
            message = result.stderr.decode().removeprefix("nodetools edit: ").strip()
            self.assertIn(message, check.stdout.decode() + check.stderr.decode())
            self.assertEqual(sorted(p.name for p in self.dir.iterdir()), ["short\n.tzk", "short.tzk", "v2.tzk"])

    def test_in_place_keeps_a_backup_unless_told(self):
        m = NodeFile(trailing=b"after the records")
        m.records[3] = Record.at(1, 2, 3, [], bits=9)
        m.write(self.dir / "m.tzk")
        original = (self.dir / "m.tzk").read_bytes()
        result = nodetools("edit", "m", "add 4 5 6", "--in-place", cwd=self.dir)
        self.assertEqual((result.returncode, result.stdout), (0, b"added slot 0\n"), result.stderr)
        self.assertEqual(result.stderr, b"nodetools edit: wrote m.tzk (the old file kept as m.tzk.bak)\n")
        self.assertEqual((self.dir / "m.tzk.bak").read_bytes(), original)
        edited = NodeFile.read(self.dir / "m.tzk")
        self.assertEqual(edited.trailing, b"after the records")
        self.assertEqual(edited.records[0], Record.at(4, 5, 6))
        unbacked = nodetools("edit", "m.tzk", "delete 0", "--in-place", "--no-backup", cwd=self.dir)
        self.assertEqual((unbacked.returncode, unbacked.stderr), (0, b"nodetools edit: wrote m.tzk (no backup kept)\n"))
        self.assertEqual((self.dir / "m.tzk").read_bytes(), original)
        self.assertEqual((self.dir / "m.tzk.bak").read_bytes(), original)  # the earlier backup, untouched
        # Nothing to change: nothing written, not even a backup.
        os.remove(self.dir / "m.tzk.bak")
        result = nodetools("edit", "m.tzk", "unlink 3 0", "--in-place", cwd=self.dir)
        self.assertEqual(result.returncode, 0)
        self.assertIn("nothing changed", result.stderr.decode())
        self.assertEqual(sorted(p.name for p in self.dir.iterdir()), ["m.tzk"])

    def test_backup_is_the_old_file_under_a_new_name(self):
        m = NodeFile()
        m.records[0] = Record.at(0, 0, 0)
        m.write(self.dir / "m.tzk")
        original = (self.dir / "m.tzk").read_bytes()
        os.chmod(self.dir / "m.tzk", 0o600)
        # A private map's backup stays private; a backup name that is a link is replaced, not followed.
        os.symlink("m.tzk", self.dir / "m.tzk.bak")
        result = nodetools("edit", "m.tzk", "add 1 2 3", "--in-place", cwd=self.dir)
        self.assertEqual(result.returncode, 0, result.stderr)
        backup = self.dir / "m.tzk.bak"
        self.assertFalse(backup.is_symlink())
        self.assertEqual(backup.read_bytes(), original)
        self.assertEqual(stat.S_IMODE(backup.stat().st_mode), 0o600)
        self.assertEqual(NodeFile.read(self.dir / "m.tzk").records[1], Record.at(1, 2, 3))
        # A backup name that is a hard link of the map: the old file stays under it, nothing else is left.
        edited = (self.dir / "m.tzk").read_bytes()
        os.remove(backup)
        os.link(self.dir / "m.tzk", backup)
        self.assertEqual(nodetools("edit", "m.tzk", "delete 1", "--in-place", cwd=self.dir).returncode, 0)
        self.assertEqual(sorted(p.name for p in self.dir.iterdir()), ["m.tzk", "m.tzk.bak"])
        self.assertEqual(backup.read_bytes(), edited)

    def test_changed_on_disk_after_reading_writes_nothing(self):
        m = NodeFile()
        m.records[0] = Record.at(0, 0, 0)
        m.write(self.dir / "m.tzk")

        def other_bytes():
            m.records[1] = Record.at(7, 7, 7)
            m.write(self.dir / "m.tzk")

        def same_bytes_in_a_new_file():
            (self.dir / "new.tzk").write_bytes((self.dir / "m.tzk").read_bytes())
            os.replace(self.dir / "new.tzk", self.dir / "m.tzk")

        def a_byte_appended():
            with open(self.dir / "m.tzk", "ab") as file:
                file.write(b"\0")

        for args, change in itertools.product((["--in-place"], ["-o", "out.tzk"]),
                                              (other_bytes, same_bytes_in_a_new_file, a_byte_appended)):
            process = subprocess.Popen([NODETOOLS, "edit", "m.tzk", "--ops", "-", *args], cwd=self.dir,
                                       stdin=subprocess.PIPE, stderr=subprocess.PIPE)
            wait_until_reading_stdin(process.pid)
            change()
            _, err = process.communicate(b"add 1 2 3\n", timeout=600)
            self.assertEqual(process.returncode, 1)
            self.assertIn("m.tzk changed on disk after it was read; nothing written", err.decode())
            self.assertEqual(sorted(p.name for p in self.dir.iterdir()), ["m.tzk"])
        libraries = subprocess.run(["ldd", NODETOOLS], capture_output=True, text=True).stdout
        if UNDER_VALGRIND or "libasan" in libraries or "libubsan" in libraries:
            return  # valgrind and the sanitizers' runtime need descriptors of their own
        # No descriptor left for the second read (one beyond the standard three): named, not taken for a change.
        before = (self.dir / "m.tzk").read_bytes()
        limited = subprocess.run([NODETOOLS, "edit", "m.tzk", "add 1 2 3", "--in-place"], cwd=self.dir,
                                 capture_output=True, timeout=600,
                                 preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_NOFILE, (4, 4)))
        self.assertEqual(limited.returncode, 1)
        self.assertIn("cannot read m.tzk again before the rename: Too many open files; nothing written",
                      limited.stderr.decode())
        self.assertEqual((self.dir / "m.tzk").read_bytes(), before)
        self.assertEqual(sorted(p.name for p in self.dir.iterdir()), ["m.tzk"])

    def test_full_disk_and_lost_output(self):
        m = NodeFile()
        m.records[0] = Record.at(0, 0, 0)
        m.write(self.dir / "m.tzk")
        # A device is written into, never renamed over (that would replace /dev/full for everyone).
        self.assertTrue(stat.S_ISCHR(os.stat("/dev/full").st_mode), "/dev/full is not a device before the test")
        result = nodetools("edit", "m.tzk", "add 1 2 3", "-o", "/dev/full", cwd=self.dir)
        self.assertEqual(result.returncode, 1)
        self.assertIn("cannot write /dev/full: No space left on device", result.stderr.decode())
        self.assertTrue(stat.S_ISCHR(os.stat("/dev/full").st_mode))
        with open("/dev/full", "w") as full:
            lost = subprocess.run([NODETOOLS, "edit", "m.tzk", "add 1 2 3", "-o", "out.tzk"], cwd=self.dir,
                                  stdout=full, stderr=subprocess.PIPE, timeout=600)
        self.assertEqual(lost.returncode, 1)
        self.assertIn(b"cannot write standard output: No space left on device; nothing written", lost.stderr)
        self.assertEqual(sorted(p.name for p in self.dir.iterdir()), ["m.tzk"])  # status 1: nothing changed
        self.assertTrue(stat.S_ISCHR(os.stat("/dev/full").st_mode))

    def test_writers_of_one_map_take_turns(self):
        # Many writers of one map at once (edits, a fix, an import over it):
        # each one's change is in the file, or it exits 1, named the lock and
        # changed nothing. Rounds, since one round may happen not to overlap.
        slots = list(range(40))
        m = NodeFile()
        for slot in slots:
            m.records[slot] = Record.at(slot * 10, 0, 0, [(slot + 1) % len(slots)])
        m.records[40] = Record.at(0, 50, 0, [40])  # a self-link, for fix
        for round_number in range(2 if UNDER_VALGRIND else 5):
            m.write(self.dir / "m.tzk")
            edits = {slot: subprocess.Popen([NODETOOLS, "edit", "m.tzk", f"delete {slot}", "--in-place"], cwd=self.dir,
                                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                     for slot in slots[:12]}
            fix = subprocess.Popen([NODETOOLS, "fix", "m.tzk", "--in-place"], cwd=self.dir, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
            deleted = set()
            for slot, process in edits.items():
                _, err = process.communicate(timeout=600)
                if process.returncode == 0:
                    deleted.add(slot)
                else:
                    self.assertEqual(process.returncode, 1, err)
                    self.assertIn(b"m.tzk is locked by process ", err)
            _, err = fix.communicate(timeout=600)
            self.assertIn(fix.returncode, (0, 1), err)
            self.assertTrue(deleted, "the first writer to take the lock cannot be refused")
            now = NodeFile.read(self.dir / "m.tzk")
            for slot in slots[:12]:
                self.assertEqual(now.records[slot].used(), slot not in deleted, (round_number, slot))
            self.assertEqual(now.records[40].entries[0] == -1, fix.returncode == 0, err)
            self.assertEqual(sorted(p.name for p in self.dir.iterdir()), ["m.tzk", "m.tzk.bak"])

    def test_a_held_lock_is_waited_for_then_named(self):
        m = NodeFile()
        m.records[0] = Record.at(0, 0, 0)
        m.write(self.dir / "m.tzk")
        # This test's own process, which runs on: the lock is held throughout the wait.
        (self.dir / "m.tzk.lock").write_text(f"{os.getpid()} {os.uname().nodename}\n")
        before = listing(self.dir)
        for args in (["edit", "m.tzk", "add 1 2 3", "--in-place"], ["fix", "m.tzk", "--in-place"]):
            result = nodetools(*args, cwd=self.dir)
            self.assertEqual(result.returncode, 1, args)
            self.assertIn(f"m.tzk is locked by process {os.getpid()} (m.tzk.lock); nothing written (try again when "
                          "it is done, or remove m.tzk.lock if that process is not writing m.tzk)\n",
                          result.stderr.decode(), args)
            self.assertEqual(listing(self.dir), before, args)


def wait_until_reading_stdin(pid):
    """Polls until the process blocks in read(0, ...): it has read the map."""
    deadline = time.time() + 300
    while time.time() < deadline:
        try:
            fields = Path(f"/proc/{pid}/syscall").read_text().split()
            if fields[0] == "0" and int(fields[1], 16) == 0:
                return
        except (OSError, IndexError, ValueError):
            pass
        time.sleep(0.01)
    raise AssertionError("the edit never read its operations")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + (["EditTest." + ONLY] if ONLY else []), verbosity=2)
