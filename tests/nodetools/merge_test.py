#!/usr/bin/python3
"""nodetools merge, git-setup and export --format text end to end: merge held
to a model (disjoint edit lists applied in turn give the merged graph), a
table of conflicts with their messages, JSON and files, byte rules on odd
files, and real git in temporary repositories (a clean merge of disjoint
edits, two adds into one free slot, both sides editing one link list, a
conflict resolved with edit, git log -p through the textconv), with git's
user configuration pointed at temporaries.

Usage: merge_test.py NODETOOLS VARKEL TUMBRIN [--only NAME]
"""
import json
import os
import random
import shlex
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

import yaml

sys.path.insert(0, str(Path(__file__).parent))
from git_repository import GitRepository  # noqa: E402
from node_files import ENTRIES, NodeFile, Record, SLOTS, UNDER_VALGRIND, bits_float, float_bits, test_arguments  # noqa: E402

ARGS, ONLY = test_arguments(sys.argv[1:])
NODETOOLS = str(Path(ARGS[0]).resolve())
SOURCE = Path(__file__).resolve().parents[2]
MODEL_ROUNDS = 4 if UNDER_VALGRIND else 24


def nodetools(*args, cwd, input=None, program=NODETOOLS):
    return subprocess.run([program, *args], cwd=cwd, input=input, capture_output=True, timeout=600)


# ---------------------------------------------------------------------------
# The model: two edit lists on disjoint slots of one base.

def base_map(rng):
    """Nodes in most of the lowest 60 slots, so that adds on both sides meet
    in the same free slots; short lists, a few full ones (16 targets),
    entries stored after their end."""
    m = NodeFile()
    slots = sorted(rng.sample(range(60), 44))
    full = set(rng.sample(slots, 3))
    for slot in slots:
        links = rng.sample([s for s in slots if s != slot], ENTRIES if slot in full else rng.randrange(0, 4))
        record = Record.at(rng.uniform(-3000, 3000), rng.uniform(-3000, 3000), rng.uniform(0, 300), links,
                           bits=rng.choice([0, 0, 7, -5]))
        if len(links) < ENTRIES - 1 and rng.random() < 0.3:
            record.entries[len(links) + 1] = rng.choice([5, 4095, 9000])
        m.records[slot] = record
    return m


def edit_list(rng, own):
    """Operations that name only the slots in `own` (changed as they go)."""
    alive = sorted(own)
    coordinate = lambda: f"{rng.uniform(-3000, 3000):.2f}"  # noqa: E731
    # Often several adds at once, so that both sides fill the same free slots.
    lines = [f"add {coordinate()} {coordinate()} {coordinate()}" for _ in range(rng.choice([0, 0, 2, 4]))]
    for _ in range(rng.randrange(1, 9)):
        kind = rng.choice(["link", "link-both", "unlink", "move", "delete", "add", "merge"])
        if kind == "add":
            lines.append(f"add {coordinate()} {coordinate()} {coordinate()}")
            continue
        if len(alive) < 2:
            continue
        a, b = rng.sample(alive, 2)
        if kind == "move":
            lines.append(f"move {a} {coordinate()} {coordinate()} {coordinate()}")
        elif kind == "delete":
            lines.append(f"delete {a}")
            alive.remove(a)
        elif kind == "merge":
            lines.append(f"merge {a} {b}")
            alive.remove(b)
        else:
            lines.append(f"{kind} {a} {b}")
    return lines


def graph_by_position(m):
    """Nodes named by their position bits (added nodes may get other slot
    numbers), edges between them."""
    used = set(m.used())
    name = {s: tuple(m.records[s].origin) for s in used}
    edges = {(name[s], name[t]) for s in used for t in m.records[s].links() if t != s and t in used}
    return set(name.values()), edges


# ---------------------------------------------------------------------------
# git in a temporary home.

class MergeRepository(GitRepository):
    """A repository with the steps of a merge between two branches."""

    def edit(self, *operations):
        result = self.nodetools("edit", "map.tzk", *operations, "--in-place", "--no-backup")
        assert result.returncode == 0, result.stderr

    def branches(self, base, ours, theirs):
        """map.tzk as `base`, then `theirs` on branch theirs and `ours` on main."""
        base.write(self.folder / "map.tzk")
        self.commit("base")
        self.git("checkout", "-q", "-b", "theirs")
        self.edit(*theirs)
        self.commit("theirs")
        self.git("checkout", "-q", "main")
        self.edit(*ours)
        self.commit("ours")

    def map(self):
        return NodeFile.read(self.folder / "map.tzk")


def small_map():
    """Slots 0-7 used (8 is the lowest free one), a chain 0 -> 1 -> ... -> 7
    and a few links back."""
    m = NodeFile()
    for slot in range(8):
        m.records[slot] = Record.at(slot * 100, 0, 0, [slot + 1] if slot < 7 else [0])
    m.records[4].entries[:4] = [5, 1, 2, 3]
    return m


class MergeTest(unittest.TestCase):
    def setUp(self):
        self.dir = Path(tempfile.mkdtemp(prefix="merge-test-"))

    def tearDown(self):
        shutil.rmtree(self.dir)

    def merge(self, base, ours, theirs, *extra):
        for name, m in (("base", base), ("ours", ours), ("theirs", theirs)):
            m.write(self.dir / f"{name}.tzk")
        return nodetools("merge", "base.tzk", "ours.tzk", "theirs.tzk", "-o", "out.tzk", *extra, cwd=self.dir)

    def edited(self, m, lines):
        m.write(self.dir / "in.tzk")
        result = nodetools("edit", "in.tzk", *lines, "-o", "edited.tzk", cwd=self.dir)
        return (NodeFile.read(self.dir / "edited.tzk") if result.returncode == 0 else None), result

    def git_repository(self):
        """A repository set up by a copy of nodetools whose path a shell would split and unquote."""
        tools = self.dir / "tools of 'ours' $HOME"
        tools.mkdir()
        program = tools / "nodetools"
        shutil.copy(NODETOOLS, program)
        repo = MergeRepository(self.dir / "repo", program)
        setup = repo.nodetools("git-setup")
        self.assertEqual(setup.returncode, 0, setup.stderr)
        return repo

    # -- the model ----------------------------------------------------------

    # Seeds of the model, each with what it first caught: 28 the first
    # table; 1 a link theirs carried over to a node ours merged into another
    # (it must follow to that node); 103 the same, the merged node's slot
    # taken by theirs' next add; 109 a link carried over to a node ours
    # deleted and whose slot ours' next add took.
    MODEL_SEEDS = (28, 1, 103, 109)

    def test_disjoint_edit_lists_merge_as_applied_in_turn(self):
        for seed in self.MODEL_SEEDS:
            with self.subTest(seed=seed):
                self.model_rounds(random.Random(seed))

    def model_rounds(self, rng):
        rounds = 0
        while rounds < MODEL_ROUNDS:
            base = base_map(rng)
            used = base.used()
            rng.shuffle(used)
            ours_lines, theirs_lines = edit_list(rng, used[:20]), edit_list(rng, used[20:])
            ours, result = self.edited(base, ours_lines)
            theirs, _ = self.edited(base, theirs_lines)
            if ours is None or theirs is None:
                continue  # a list that edit refuses (a list grown past 16): draw another
            in_turn, result = self.edited(ours, theirs_lines)
            self.assertIsNotNone(in_turn, result.stderr)
            rounds += 1
            merged = self.merge(base, ours, theirs, "--json")
            where = f"ours {ours_lines}, theirs {theirs_lines}: {merged.stdout.decode()}{merged.stderr.decode()}"
            self.assertEqual(merged.returncode, 0, where)
            report = json.loads(merged.stdout)
            self.assertEqual((report["clean"], report["conflicts"]), (True, []), where)
            out = NodeFile.read(self.dir / "out.tzk")
            self.assertEqual(graph_by_position(out), graph_by_position(in_turn), where)
            # A slot theirs left alone keeps ours' bytes, one only theirs
            # changed is theirs' record, unless the side carried a link over
            # (as `merge` does) to a node the other side deleted or put
            # another node in the place of: the link follows the other side.
            # Theirs' record also differs where a node of theirs was renumbered.
            moved_to = {r["to"] for r in report["renumbered"]}
            gone = lambda m, t: (0 <= t < SLOTS and base.records[t].used()  # noqa: E731
                                 and (not m.records[t].used() or m.records[t].origin != base.records[t].origin))
            for slot in range(SLOTS):
                if theirs.records[slot] == base.records[slot] and slot not in moved_to:
                    if not any(gone(theirs, t) for t in ours.records[slot].links()):
                        self.assertEqual(out.records[slot], ours.records[slot], f"slot {slot}: {where}")
                elif ours.records[slot] == base.records[slot] and not report["renumbered"]:
                    if not any(gone(ours, t) for t in theirs.records[slot].links()):
                        self.assertEqual(out.records[slot], theirs.records[slot], f"slot {slot}: {where}")

    def test_one_side_changed_gives_that_side_byte_for_byte(self):
        rng = random.Random(3)
        for _ in range(3):
            base = NodeFile(trailing=bytes(rng.randrange(256) for _ in range(rng.randrange(0, 9))))
            for slot in rng.sample(range(SLOTS), 300):
                origin = [rng.choice([0x7FC00001, 0x80000000, 0x7F800000, rng.getrandbits(32)]) for _ in range(3)]
                base.records[slot] = Record(origin, [rng.randrange(-9, SLOTS + 9) for _ in range(ENTRIES)],
                                            rng.getrandbits(31))
            changed = NodeFile.parse(base.bytes())
            for slot in rng.sample(range(SLOTS), 50):
                changed.records[slot] = Record([rng.getrandbits(32) for _ in range(3)],
                                               [rng.randrange(-2, SLOTS) for _ in range(ENTRIES)], 3)
            changed.trailing += b"more"
            for b, o, t, expected in ((base, base, base, base), (base, base, changed, changed),
                                      (base, changed, base, changed), (base, changed, changed, changed)):
                result = self.merge(b, o, t)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual((self.dir / "out.tzk").read_bytes(), expected.bytes())
        # git's way, -o OURS: an unchanged result leaves the file untouched.
        before = os.stat(self.dir / "ours.tzk")
        again = nodetools("merge", "ours.tzk", "ours.tzk", "ours.tzk", "-o", "ours.tzk", cwd=self.dir)
        self.assertEqual(again.returncode, 0, again.stderr)
        self.assertEqual(os.stat(self.dir / "ours.tzk").st_ino, before.st_ino)

    def test_refusals_write_nothing(self):
        m = small_map()
        for name in ("base", "ours", "theirs"):
            m.write(self.dir / f"{name}.tzk")
        (self.dir / "short.tzk").write_bytes(m.bytes()[:100])
        before = {p.name: p.read_bytes() for p in self.dir.iterdir()}
        cases = [
            (["short.tzk", "ours.tzk", "theirs.tzk", "-o", "out.tzk"], "short.tzk is truncated"),
            (["base.tzk", "ours.tzk", "missing.tzk", "-o", "out.tzk"], "cannot read missing.tzk"),
            (["base.tzk", "ours.tzk", "theirs.tzk", "-o", "theirs.tzk"], "will not write over the input theirs.tzk"),
            (["base.tzk", "ours.tzk", "theirs.tzk", "-o", "-"], "-o -: a node file is not written"),
        ]
        for args, message in cases:
            result = nodetools("merge", *args, cwd=self.dir)
            self.assertEqual(result.returncode, 1, args)
            self.assertIn(message, result.stderr.decode(), args)
            self.assertEqual({p.name: p.read_bytes() for p in self.dir.iterdir()}, before, args)

    # -- conflicts ----------------------------------------------------------

    def test_conflicts_keep_ours_and_name_each_side(self):
        crowded = small_map()
        crowded.records[6].entries = [0, 1, 2, 3, 4, 5, 7] + [-1] * 9
        cases = [
            # (ours, theirs, conflicting slot, reason, what ours did, what theirs did)
            (["move 3 1 2 3"], ["move 3 4 5 6"], 3, "two different moves", "moved it to (1, 2, 3)",
             "moved it to (4, 5, 6)"),
            (["delete 2"], ["move 2 9 9 9"], 2, "deleted on one side, changed on the other", "deleted it",
             "moved it to (9, 9, 9)"),
            (["link 2 7"], ["delete 2"], 2, "deleted on one side, changed on the other", "added links to 7",
             "deleted it"),
            (["delete 5"], ["link 3 5"], 3, "links to slot 5, which ours deleted", "left it as it was",
             "added links to 5"),
            # The deleting side named right when its add took the slot again.
            (["delete 2", "add 9 9 9"], ["link 5 2"], 5, "links to slot 2, which ours deleted", "left it as it was",
             "added links to 2"),
            (["link 5 2"], ["delete 2", "add 9 9 9"], 5, "links to slot 2, which theirs deleted", "added links to 2",
             "left it as it was"),
            # Theirs' slot 5 reads as a node moved, or as one deleted and another added there.
            (["link 5 3"], ["delete 5", "add 500 50 0", "link 4 5"], 5,
             "theirs' file reads more than one way here: node 5 moved or relinked, or node 5 deleted and its slot "
             "filled by an added node", "added links to 3", "moved it to (500, 50, 0), removed links to 6"),
            # Both add into slots 8-11: theirs' nodes there move to 14-17, its links to them follow.
            (["add 0 50 0", "add 0 60 0", "add 0 70 0", "add 0 80 0", "link 6 8", "link 6 9", "link 6 10", "link 6 11"],
             ["add 1 50 0", "add 1 60 0", "add 1 70 0", "add 1 80 0", "add 1 90 0", "add 1 95 0",
              "link 6 8", "link 6 9", "link 6 10", "link 6 11", "link 6 12", "link 6 13"],
             6, "the joined link list holds 17 targets (at most 16)", "added links to 8, 9, 10, 11",
             "added links to 14, 15, 16, 17, 12, 13"),
        ]
        for ours_lines, theirs_lines, slot, reason, did_ours, did_theirs in cases:
            base = crowded if slot == 6 else small_map()
            ours, _ = self.edited(base, ours_lines)
            theirs, _ = self.edited(base, theirs_lines)
            where = f"ours {ours_lines}, theirs {theirs_lines}"
            result = self.merge(base, ours, theirs)
            self.assertEqual(result.returncode, 1, where)
            self.assertIn(f"nodetools merge: conflict in slot {slot}: {reason} (ours {did_ours}; theirs {did_theirs})\n",
                          result.stderr.decode(), where)
            self.assertTrue(result.stderr.decode().endswith(f"; ours' version kept in slot {slot}\n"), where)
            out = NodeFile.read(self.dir / "out.tzk")
            self.assertEqual(out.records[slot], ours.records[slot], where)
            check = nodetools("check", "out.tzk", cwd=self.dir)
            self.assertIn(check.returncode, (0, 2), check.stderr)
            as_json = self.merge(base, ours, theirs, "--json")
            self.assertEqual(as_json.returncode, 1, where)
            self.assertEqual(as_json.stderr, b"", where)
            document = json.loads(as_json.stdout)
            self.assertFalse(document["clean"])
            self.assertEqual(document["conflicts"], [{"slot": slot, "reason": reason, "ours": did_ours,
                                                      "theirs": did_theirs}], where)
            self.assertEqual((self.dir / "out.tzk").read_bytes(), out.bytes(), where)

    def test_everything_but_the_conflict_is_merged(self):
        base = small_map()
        ours, _ = self.edited(base, ["move 3 1 2 3", "link 0 5", "add 7 7 7"])
        theirs, _ = self.edited(base, ["move 3 4 5 6", "unlink 1 2", "move 7 0 0 1"])
        result = self.merge(base, ours, theirs)
        self.assertEqual(result.returncode, 1)
        out = NodeFile.read(self.dir / "out.tzk")
        self.assertEqual(out.records[3], ours.records[3])
        self.assertEqual(out.records[0].links(), [1, 5])
        self.assertEqual(out.records[1].links(), [])
        self.assertEqual(out.records[7].origin, [float_bits(v) for v in (0, 0, 1)])
        self.assertEqual(out.records[8], Record.at(7, 7, 7))
        self.assertEqual(result.stdout.decode(), "merged: 2 slots changed by ours, 2 by theirs, 1 by both\n")

    # -- the text git diffs -------------------------------------------------

    def test_text_lines_read_back_exactly(self):
        m = NodeFile(version=7, trailing=b"x")
        m.records[12] = Record.at(10.5, -20.25, 30, [13, 14, 15])
        odd = [0x7FC00001, 0xFF800000, 0x80000000, 0x00000001, 0x7F7FFFFF, 0x3DCCCCCD, 0xC2F6E979]
        rng = random.Random(5)
        for slot in rng.sample(range(20, SLOTS), 200):
            m.records[slot] = Record([rng.choice(odd + [rng.getrandbits(32)]) for _ in range(3)],
                                     [rng.choice([slot, 4096, 77777, rng.randrange(SLOTS), -1]) for _ in range(ENTRIES)],
                                     rng.choice([0, 0, 1, -2**31]))
        m.records[13] = Record([0x7FC00000, 0x461C3C00, 0x461C3C00], [5])  # a NaN x: used
        m.write(self.dir / "m.tzk")
        result = nodetools("export", "m", "--format", "text", cwd=self.dir)
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = result.stdout.decode().splitlines()
        self.assertEqual(lines[0], "12: 10.5 -20.25 30 -> 13 14 15")
        self.assertEqual(lines[1], "13: 0x7fc00000 9999 9999 -> 5")
        self.assertEqual([int(line.split(":")[0]) for line in lines], m.used())
        for line in lines:
            slot, rest = line.split(": ", 1)
            record = m.records[int(slot)]
            words = rest.split()
            bits = int(words.pop()) if "bits" in words else 0
            if "bits" in words:
                words.pop()
            position, links = words[:3], words[4:]
            self.assertEqual([int(w, 16) if w.startswith("0x") else float_bits(float(w)) for w in position],
                             record.origin, line)
            self.assertEqual(([int(w) for w in links], bits), (record.links(), record.bits), line)
        # The same lines from the same bytes, to a file as to standard output.
        written = nodetools("export", "m", "--format", "text", "-o", "m.txt", cwd=self.dir)
        self.assertEqual(written.returncode, 0, written.stderr)
        self.assertEqual((self.dir / "m.txt").read_bytes(), result.stdout)
        # The option lists exactly the formats there are.
        wrong = nodetools("export", "m", "--format", "xml", cwd=self.dir)
        self.assertEqual(wrong.returncode, 1)
        self.assertIn(b"xml not in {json,graphml,dot,csv,text}", wrong.stderr)

    # -- real git -----------------------------------------------------------

    def test_git_setup_is_idempotent_and_keeps_to_its_scope(self):
        repo = self.git_repository()
        again = repo.nodetools("git-setup")
        self.assertEqual(again.returncode, 0, again.stderr)
        self.assertIn(b"already holds *.tzk diff=tzk merge=tzk", again.stdout)
        self.assertEqual((repo.folder / ".gitattributes").read_text(), "*.tzk diff=tzk merge=tzk\n")
        driver = repo.git("config", "--local", "merge.tzk.driver").stdout.decode().strip()
        self.assertEqual(shlex.split(driver), [repo.program, "merge", "%O", "%A", "%B", "-o", "%A", "--path", "%P"])
        self.assertFalse((repo.home / "gitconfig").exists())
        # An attributes file without a last newline gets one before the line.
        (repo.folder / ".gitattributes").write_text("*.png binary")
        repo.nodetools("git-setup")
        self.assertEqual((repo.folder / ".gitattributes").read_text(), "*.png binary\n*.tzk diff=tzk merge=tzk\n")
        # --global: the user's config (here the temporary one) and attributes file.
        outside = self.dir / "outside"
        outside.mkdir()
        user = subprocess.run([repo.program, "git-setup", "--global"], cwd=outside, env=repo.env, capture_output=True)
        self.assertEqual(user.returncode, 0, user.stderr)
        self.assertIn("textconv", (repo.home / "gitconfig").read_text())
        self.assertEqual((repo.home / "xdg" / "git" / "attributes").read_text(), "*.tzk diff=tzk merge=tzk\n")
        lost = subprocess.run([repo.program, "git-setup"], cwd=outside, env=repo.env, capture_output=True)
        self.assertEqual(lost.returncode, 1)
        self.assertIn(b"not in a git work tree", lost.stderr)

    def test_git_merges_disjoint_edits(self):
        repo = self.git_repository()
        repo.branches(small_map(), ours=["move 3 1 2 3", "link 0 5"], theirs=["delete 6", "link 2 7"])
        merge = repo.git("merge", "-q", "--no-edit", "theirs")
        self.assertIn(b"merged: 2 slots changed by ours, 3 by theirs, 0 by both", merge.stdout + merge.stderr)
        m = repo.map()
        self.assertEqual(m.records[3].origin, [float_bits(v) for v in (1, 2, 3)])
        self.assertEqual(m.records[0].links(), [1, 5])
        self.assertFalse(m.records[6].used())
        self.assertEqual((m.records[2].links(), m.records[5].links()), ([3, 7], []))
        self.assertEqual(repo.git("status", "--porcelain").stdout, b"")

    def test_git_two_adds_into_one_free_slot(self):
        repo = self.git_repository()
        repo.branches(small_map(), ours=["add 10 10 0", "link-both 8 0"], theirs=["add 20 20 0", "link-both 8 3"])
        merge = repo.git("merge", "-q", "--no-edit", "theirs")
        self.assertIn(b"theirs' node added in slot 8 is now slot 9", merge.stdout + merge.stderr)
        m = repo.map()
        self.assertEqual((m.records[8].origin, m.records[8].links()), (Record.at(10, 10, 0).origin, [0]))
        self.assertEqual((m.records[9].origin, m.records[9].links()), (Record.at(20, 20, 0).origin, [3]))
        self.assertEqual((m.records[0].links(), m.records[3].links()), ([1, 8], [4, 9]))

    def test_git_both_branches_add_one_new_map(self):
        """git merges a file both branches added with an empty base: two
        sides' adds to an empty map, the nodes alike in a slot being one."""
        repo = self.git_repository()
        (repo.folder / "notes.txt").write_text("maps\n")
        repo.commit("start")
        repo.git("checkout", "-q", "-b", "theirs")
        small_map().write(repo.folder / "map.tzk")
        repo.edit("move 6 60 60 0", "add 20 20 0", "link 8 0")
        repo.commit("theirs adds the map")
        theirs = repo.map()
        repo.git("checkout", "-q", "main")
        small_map().write(repo.folder / "map.tzk")
        repo.edit("link 1 5", "add 10 10 0")
        repo.commit("ours adds the map")
        ours = repo.map()
        merge = repo.git("merge", "--no-edit", "theirs", check=False)
        output = (merge.stdout + merge.stderr).decode()
        self.assertEqual(merge.returncode, 0, output)
        nodes, _ = graph_by_position(repo.map())
        self.assertEqual(nodes, graph_by_position(ours)[0] | graph_by_position(theirs)[0], output)
        self.assertEqual(repo.git("status", "--porcelain").stdout, b"")

    def test_git_joins_one_link_list_edited_on_both_sides(self):
        repo = self.git_repository()
        # Slot 4's list is 5 1 2 3: ours drops 1 and adds 7, theirs drops 3 and adds 0 and 6.
        repo.branches(small_map(), ours=["unlink 4 1", "link 4 7"], theirs=["unlink 4 3", "link 4 0", "link 4 6"])
        repo.git("merge", "-q", "--no-edit", "theirs")
        record = repo.map().records[4]
        self.assertEqual(record.links(), [5, 2, 7, 0, 6])
        self.assertEqual(record.entries[5:], [-1] * (ENTRIES - 5))

    def test_git_conflict_then_resolved_with_edit(self):
        repo = self.git_repository()
        repo.branches(small_map(), ours=["move 3 1 2 3", "link 1 6"], theirs=["move 3 4 5 6", "link 0 6"])
        merge = repo.git("merge", "--no-edit", "theirs", check=False)
        self.assertEqual(merge.returncode, 1)
        output = (merge.stdout + merge.stderr).decode()
        self.assertIn("conflict in slot 3: two different moves (ours moved it to (1, 2, 3); theirs moved it to (4, 5, 6))",
                      output)
        self.assertIn("CONFLICT (content): Merge conflict in map.tzk", output)
        m = repo.map()
        self.assertEqual(m.records[3].origin, [float_bits(v) for v in (1, 2, 3)])
        self.assertEqual((m.records[0].links(), m.records[1].links()), ([1, 6], [2, 6]))
        repo.edit("move 3 4 5 6")
        repo.git("add", "map.tzk")
        repo.git("commit", "-q", "--no-edit")
        self.assertEqual(repo.map().records[3].origin, [float_bits(v) for v in (4, 5, 6)])

    def test_git_merge_waits_for_the_lock_of_the_work_tree_file(self):
        repo = self.git_repository()
        repo.branches(small_map(), ours=["link 1 5"], theirs=["move 3 4 5 6"])
        ours = (repo.folder / "map.tzk").read_bytes()
        # Another writer of map.tzk, alive while git merges (git merges into a
        # temporary file, then writes map.tzk).
        holder = subprocess.Popen(["sleep", "600"])
        try:
            lock = repo.folder / "map.tzk.lock"
            lock.write_text(f"{holder.pid} {os.uname().nodename}\n")
            merge = repo.git("merge", "--no-edit", "theirs", check=False)
            output = (merge.stdout + merge.stderr).decode()
            self.assertEqual(merge.returncode, 1, output)
            self.assertIn(f"map.tzk is locked by process {holder.pid} (map.tzk.lock); nothing written", output)
            self.assertIn("CONFLICT (content): Merge conflict in map.tzk", output)
            self.assertEqual((repo.folder / "map.tzk").read_bytes(), ours)
            self.assertEqual(lock.read_text(), f"{holder.pid} {os.uname().nodename}\n")
        finally:
            holder.kill()
            holder.wait()
        # Once the writer is done, the same merge goes through.
        lock.unlink()
        repo.git("merge", "--abort")
        repo.git("merge", "-q", "--no-edit", "theirs")
        self.assertEqual((repo.map().records[1].links(), repo.map().records[3].origin),
                         ([2, 5], [float_bits(v) for v in (4, 5, 6)]))

    def test_git_deleted_node_against_a_link_to_it_resolves_as_documented(self):
        """A node deleted on one branch and linked to on the other: a conflict,
        resolved either way with the steps of docs/git.md (theirs' stage shown
        by diff, the decision applied with edit) into a map without a link to
        an empty slot."""
        cases = [
            # (ours, theirs, slots in conflict, edit lines that take theirs' side)
            (["link 3 5"], ["delete 5"], [3, 5], ["delete 5"]),
            (["delete 5"], ["link 3 5"], [3], ["add 500 0 0", "link 3 {added}"]),
        ]
        for ours, theirs, slots, take_theirs in cases:
            for resolution in ("keep ours", "take theirs"):
                where = f"ours {ours}, theirs {theirs}, {resolution}"
                shutil.rmtree(self.dir)
                self.dir.mkdir()
                repo = self.git_repository()
                repo.branches(small_map(), ours=ours, theirs=theirs)
                merge = repo.git("merge", "--no-edit", "theirs", check=False)
                output = (merge.stdout + merge.stderr).decode()
                self.assertEqual(merge.returncode, 1, where)
                for slot in slots:
                    self.assertIn(f"nodetools merge: conflict in slot {slot}: ", output, where)
                self.assertIn("CONFLICT (content): Merge conflict in map.tzk", output, where)
                (repo.folder / "theirs.tzk").write_bytes(repo.git("show", ":3:map.tzk").stdout)
                diff = repo.nodetools("diff", "map.tzk", "theirs.tzk")
                self.assertIn(diff.returncode, (0, 1), diff.stderr)
                if resolution == "take theirs":
                    added = ""
                    for line in take_theirs:
                        result = repo.nodetools("edit", "map.tzk", line.format(added=added), "--in-place", "--no-backup")
                        self.assertEqual(result.returncode, 0, result.stderr)
                        added = result.stdout.decode().removeprefix("added slot ").strip()
                (repo.folder / "theirs.tzk").unlink()
                repo.git("add", "map.tzk")
                repo.git("commit", "-q", "--no-edit")
                self.assertEqual(repo.git("status", "--porcelain").stdout, b"", where)
                check = repo.nodetools("check", "map.tzk")
                self.assertIn(b": 0 errors,", check.stdout, where + check.stdout.decode())
                m = repo.map()
                linked = [t for t in m.records[3].links() if t != 4]
                deleted_by_theirs = theirs == ["delete 5"]
                expected_link = (resolution == "keep ours") == deleted_by_theirs
                self.assertEqual(bool(linked), expected_link, where)

    def test_git_log_p_through_the_textconv(self):
        repo = self.git_repository()
        small_map().write(repo.folder / "map.tzk")
        repo.commit("base")
        repo.edit("move 3 10.5 -20.25 30", "link 3 6")
        repo.commit("moved")
        log = repo.git("log", "-p", "-1", "--format=", "map.tzk").stdout.decode()
        self.assertIn("-3: 300 0 0 -> 4\n+3: 10.5 -20.25 30 -> 4 6\n", log)
        grep = repo.git("grep", "--textconv", "-n", "-e", "-> 4 6", "map.tzk").stdout.decode()
        self.assertEqual(grep, "map.tzk:4:3: 10.5 -20.25 30 -> 4 6\n")

    def test_pre_commit_hook_checks_staged_node_files(self):
        hooks = yaml.safe_load((SOURCE / ".pre-commit-hooks.yaml").read_text())
        hook = next(h for h in hooks if h["id"] == "nodetools-check")
        self.assertEqual(hook["language"], "system")
        for name, matches in (("maps/a.tzk", True), ("a.tzk.bak", False), ("notes.txt", False)):
            self.assertEqual(bool(__import__("re").search(hook["files"], name)), matches, name)
        good, broken = small_map(), small_map()
        broken.records[2].entries[0] = 5000  # an entry outside the table: an error
        good.write(self.dir / "good.tzk")
        broken.write(self.dir / "broken.tzk")
        env = {**os.environ, "PATH": f"{Path(NODETOOLS).parent}:{os.environ['PATH']}"}
        # As pre-commit runs a system hook: the entry's words, then the staged files.
        run = lambda *files: subprocess.run([*shlex.split(hook["entry"]), *files], cwd=self.dir, env=env,  # noqa: E731
                                            capture_output=True)
        self.assertEqual(run("good.tzk").returncode, 0)
        self.assertNotEqual(run("good.tzk", "broken.tzk").returncode, 0)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + (["MergeTest." + ONLY] if ONLY else []), verbosity=2)
