#!/usr/bin/python3
"""The edges of nodetools' files and of git around them: maps read from
standard input and pipes, one message shape for a file that cannot be read
and for a usage error, one lock for every spelling of a map, hard-linked
maps, temporaries left by an ended writer, git-setup's attributes files and
the textconv of a blob that is no node file, with real git in temporary
repositories (git's user and system configuration kept out).

Usage: file_edges_test.py NODETOOLS [--only NAME]
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
from git_repository import GitRepository  # noqa: E402
from node_files import FILE_BYTES, NodeFile, Record, test_arguments  # noqa: E402

ARGS, ONLY = test_arguments(sys.argv[1:])
NODETOOLS = str(Path(ARGS[0]).resolve())


def small_map(moved=0.0):
    """A ring of four nodes, 0 -> 1 -> 2 -> 3 -> 0; node 3 raised by `moved`."""
    m = NodeFile()
    for slot in range(4):
        m.records[slot] = Record.at(slot * 100, 0, moved if slot == 3 else 0, [(slot + 1) % 4])
    return m


def shell(command, cwd, env=None):
    """`command` run by bash (for process substitution), NODETOOLS as $N."""
    return subprocess.run(["bash", "-c", command], cwd=cwd, capture_output=True, timeout=600,
                          env={**(env or os.environ), "N": NODETOOLS})


def nodetools(*args, cwd, env=None, input=None):
    return subprocess.run([NODETOOLS, *args], cwd=cwd, env=env, input=input, capture_output=True, timeout=600)


class FileEdgesTest(unittest.TestCase):
    def setUp(self):
        self.dir = Path(tempfile.mkdtemp(prefix="file-edges-test-"))

    def tearDown(self):
        shutil.rmtree(self.dir)

    # -- reading -----------------------------------------------------------

    def test_readers_take_standard_input_and_pipes(self):
        small_map().write(self.dir / "old.tzk")
        small_map(moved=40).write(self.dir / "new.tzk")
        # Each reader on a file, then on standard input and on a process
        # substitution of the same bytes: the same output (but the name).
        cases = [
            ("diff {} new.tzk", 0),
            ("check --quiet {}", 0),
            ("route {} 0 2", 0),
            ("reach {} 0", 0),
            ("view {} -o page.html", 0),
            ("draw {} -o picture.svg", 0),
        ]
        for command, status in cases:
            by_file = shell("$N " + command.format("old.tzk"), self.dir)
            self.assertEqual(by_file.returncode, status, (command, by_file.stderr))
            for source in ("- < old.tzk", "<(cat old.tzk)"):
                run = shell("$N " + command.format(source), self.dir)
                where = (command, source, run.stderr)
                self.assertEqual((run.returncode, run.stderr), (status, b""), where)
                named = re.sub(rb"/dev/fd/[0-9]+|<stdin>|(?<![\w.])-(?= |:)", b"old.tzk", run.stdout)
                self.assertEqual(named, by_file.stdout, where)

    def test_a_file_that_cannot_be_read_is_said_one_way(self):
        small_map().write(self.dir / "m.tzk")
        (self.dir / "folder.tzk").mkdir()
        missing = "cannot read missing.tzk: No such file or directory"
        cases = [
            (["diff", "missing", "m"], "nodetools diff: " + missing),
            (["route", "missing", "0", "1"], "nodetools route: " + missing),
            (["reach", "missing", "0"], "nodetools reach: " + missing),
            (["view", "missing"], "nodetools view: " + missing),
            (["draw", "missing"], "nodetools draw: " + missing),
            (["edit", "missing", "delete 1", "-o", "out.tzk"], "nodetools edit: " + missing),
            (["fix", "missing", "-o", "out.tzk"], "nodetools fix: " + missing),
            (["export", "missing", "--format", "text"], "nodetools export: " + missing),
            (["merge", "m", "missing", "m", "-o", "out.tzk"], "nodetools merge: " + missing),
            (["diff", "/dev/null", "m"], "nodetools diff: cannot read /dev/null: not a regular file"),
            (["route", "/dev/zero", "0", "1"], "nodetools route: cannot read /dev/zero: not a regular file"),
            (["draw", "folder.tzk"], "nodetools draw: cannot read folder.tzk: Is a directory"),
            (["edit", "/dev/null", "delete 1", "-o", "out.tzk"],
             "nodetools edit: cannot read /dev/null: not a regular file"),
            (["diff", "-", "-"], "nodetools diff: standard input can be only one of OLD and NEW"),
        ]
        for args, message in cases:
            run = nodetools(*args, cwd=self.dir)
            self.assertEqual((run.returncode, run.stderr.decode()), (1, message + "\n"), args)
            self.assertFalse((self.dir / "out.tzk").exists(), args)
        # check's finding for it says the same.
        run = nodetools("check", "missing", "/dev/null", cwd=self.dir)
        self.assertEqual(run.returncode, 1)
        self.assertIn("missing.tzk: error: damaged-file: " + missing + " [damaged-file]", run.stdout.decode())
        self.assertIn("/dev/null: error: damaged-file: cannot read /dev/null: not a regular file", run.stdout.decode())

    def test_usage_errors_name_the_command(self):
        cases = [
            (["diff", "--fail-on", "bogus", "a", "b"], "nodetools diff: --fail-on: bogus not in"),
            (["check", "--fail-on", "bogus", "a"], "nodetools check: --fail-on: bogus not in"),
            (["route", "m"], "nodetools route: "),
            (["draw", "m", "--size", "x"], "nodetools draw: "),
            (["edit", "m", "delete 1", "--no-backup"], "nodetools edit: --no-backup requires --in-place"),
            ([], "nodetools: A subcommand is required"),
        ]
        for args, start in cases:
            run = nodetools(*args, cwd=self.dir)
            self.assertEqual(run.returncode, 1, args)
            self.assertTrue(run.stderr.decode().startswith(start), (args, run.stderr))

    # -- locks, names and temporaries ----------------------------------------

    def merge_inputs(self):
        base = small_map()
        base.write(self.dir / "base.tzk")
        ours, theirs = small_map(), small_map()
        ours.records[0].entries[1] = 2
        theirs.records[1].entries[1] = 3
        theirs.write(self.dir / "theirs.tzk")
        return ours

    def test_merge_path_in_another_spelling_takes_one_lock(self):
        ours = self.merge_inputs()
        for spelling in ("./o.tzk", str(self.dir / "o.tzk"), "link.tzk", "folder-link/o.tzk"):
            ours.write(self.dir / "o.tzk")
            for name in ("link.tzk", "folder-link"):
                if os.path.lexists(self.dir / name):
                    os.remove(self.dir / name)
            os.symlink("o.tzk", self.dir / "link.tzk")
            os.symlink(".", self.dir / "folder-link")
            run = nodetools("merge", "base.tzk", "o.tzk", "theirs.tzk", "-o", "o.tzk", "--path", spelling, cwd=self.dir)
            self.assertEqual(run.returncode, 0, (spelling, run.stderr))
            self.assertEqual(NodeFile.read(self.dir / "o.tzk").records[1].links(), [2, 3], spelling)
            self.assertFalse((self.dir / "o.tzk.lock").exists(), spelling)

    def test_merge_into_a_symbolic_link_to_ours_follows_it(self):
        ours = self.merge_inputs()
        ours.write(self.dir / "target.tzk")
        os.symlink("target.tzk", self.dir / "lo.tzk")
        run = nodetools("merge", "base.tzk", "lo.tzk", "theirs.tzk", "-o", "lo.tzk", "--path", "lo.tzk", cwd=self.dir)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertTrue((self.dir / "lo.tzk").is_symlink())
        self.assertEqual(NodeFile.read(self.dir / "target.tzk").records[1].links(), [2, 3])

    def test_a_map_of_several_names_is_not_written_in_place(self):
        m = small_map()
        m.records[0].entries[1] = 77  # an entry to an empty slot, which fix removes
        m.write(self.dir / "m.tzk")
        os.link(self.dir / "m.tzk", self.dir / "other.tzk")
        before = (self.dir / "m.tzk").read_bytes()
        refusal = ("m.tzk has 2 names (hard links), which a write in place would part; nothing written "
                   "(write the result elsewhere with -o)")
        cases = [
            (["edit", "m.tzk", "delete 1", "--in-place"], "nodetools edit: " + refusal),
            (["edit", "m.tzk", "delete 1", "--in-place", "--no-backup"], "nodetools edit: " + refusal),
            (["fix", "m.tzk", "--in-place"], "nodetools fix: " + refusal),
        ]
        for args, message in cases:
            run = nodetools(*args, cwd=self.dir)
            self.assertEqual((run.returncode, run.stderr.decode().splitlines()[-1]), (1, message), args)
            self.assertEqual((self.dir / "m.tzk").read_bytes(), before, args)
            self.assertEqual(sorted(p.name for p in self.dir.iterdir()), ["m.tzk", "other.tzk"], args)
        # Elsewhere with -o, it is read as any map.
        run = nodetools("edit", "m.tzk", "delete 1", "-o", "out.tzk", cwd=self.dir)
        self.assertEqual(run.returncode, 0, run.stderr)

    def test_temporaries_of_an_ended_writer_are_removed(self):
        small_map().write(self.dir / "m.tzk")
        ended = subprocess.Popen(["true"])
        ended.wait()
        living = os.getpid()
        left = {
            f".nodetools-{ended.pid}-0.tmp": False,   # removed
            f".nodetools-{ended.pid}-12.tmp": False,
            f".nodetools-{living}-0.tmp": True,       # its process runs: kept
            f".nodetools-{ended.pid}-x.tmp": True,    # not a temporary's name
            f"nodetools-{ended.pid}-0.tmp": True,
        }
        for name in left:
            (self.dir / name).write_bytes(b"half a map")
        (self.dir / "folder").mkdir()
        os.symlink("m.tzk", self.dir / f".nodetools-{ended.pid}-3.tmp")  # not a regular file: kept
        run = nodetools("edit", "m.tzk", "delete 1", "-o", "out.tzk", cwd=self.dir)
        self.assertEqual(run.returncode, 0, run.stderr)
        said = sorted(run.stderr.decode().splitlines())
        self.assertEqual(said, sorted(f"nodetools edit: removed {name}, a temporary left by process {ended.pid}, "
                                      "which is no longer running" for name, kept in left.items() if not kept))
        for name, kept in left.items():
            self.assertEqual((self.dir / name).exists(), kept, name)
        self.assertTrue(os.path.lexists(self.dir / f".nodetools-{ended.pid}-3.tmp"))
        # The next writer finds nothing more to say.
        again = nodetools("edit", "m.tzk", "delete 2", "-o", "out2.tzk", cwd=self.dir)
        self.assertEqual((again.returncode, again.stderr), (0, b""))

    # -- git -----------------------------------------------------------------

    def test_git_setup_refuses_an_attributes_file_that_is_a_link(self):
        repo = GitRepository(self.dir / "repo", NODETOOLS)
        outside = self.dir / "outside"
        outside.write_text("keep\n")
        user_file = repo.home / "xdg" / "git" / "attributes"
        user_file.parent.mkdir(parents=True)
        cases = [
            (repo.folder / ".gitattributes", ["git-setup"]),
            (user_file, ["git-setup", "--global"]),
        ]
        for link, args in cases:
            os.symlink(outside, link)
            run = repo.nodetools(*args)
            self.assertEqual(run.returncode, 1, args)
            self.assertIn(" is a symbolic link; nothing set up", run.stderr.decode())
            self.assertEqual(outside.read_text(), "keep\n", args)
            self.assertEqual(run.stdout, b"", args)  # no config value set either
            os.remove(link)

    def test_git_setup_in_a_work_tree_whose_name_ends_in_a_newline(self):
        repo = GitRepository(self.dir / "maps\n", NODETOOLS)
        run = repo.nodetools("git-setup")
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual((repo.folder / ".gitattributes").read_text(), "*.tzk diff=tzk merge=tzk\n")
        self.assertFalse((self.dir / "maps" / ".gitattributes").exists())

    def test_git_setup_global_writes_the_users_file_despite_the_repositorys(self):
        repo = GitRepository(self.dir / "repo", NODETOOLS)
        own = self.dir / "repository-attributes"
        repo.git("config", "--local", "core.attributesFile", str(own))
        run = repo.nodetools("git-setup", "--global")
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual((repo.home / "xdg" / "git" / "attributes").read_text(), "*.tzk diff=tzk merge=tzk\n")
        self.assertFalse(own.exists())
        # The user's own core.attributesFile is the one written.
        chosen = self.dir / "chosen-attributes"
        repo.git("config", "--global", "core.attributesFile", str(chosen))
        run = repo.nodetools("git-setup", "--global")
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(chosen.read_text(), "*.tzk diff=tzk merge=tzk\n")
        self.assertFalse(own.exists())

    def test_git_log_p_goes_on_past_a_blob_that_is_no_node_file(self):
        repo = GitRepository(self.dir / "repo", NODETOOLS)
        self.assertEqual(repo.nodetools("git-setup").returncode, 0)
        small_map().write(repo.folder / "map.tzk")
        repo.commit("whole")
        data = small_map().bytes()
        cases = [
            (data[:1000], "not a node file: 1000 bytes, a whole one is 327684"),
            (b"", "not a node file: 0 bytes, a whole one is 327684"),
            (b"\x07\x00\x00\x00" + data[4:], "not a node file: version word 7, a node file's is 1"),
        ]
        for blob, line in cases:
            (repo.folder / "map.tzk").write_bytes(blob)
            repo.commit("odd")
            small_map(moved=40).write(repo.folder / "map.tzk")
            repo.commit("whole again")
            log = repo.git("log", "-p", "-3", "--format=%s", "--", "map.tzk")
            text = log.stdout.decode()
            self.assertIn("+" + line + "\n", text, line)
            self.assertIn("-" + line + "\n", text, line)
            self.assertIn("+3: 300 0 40 -> 0\n", text, line)
        # Elsewhere a cut file is still refused.
        (self.dir / "short.tzk").write_bytes(data[:1000])
        run = nodetools("export", "short.tzk", "--format", "text", cwd=self.dir)
        self.assertEqual(run.returncode, 1)

    def test_diff_reads_a_map_from_git(self):
        repo = GitRepository(self.dir / "repo", NODETOOLS)
        small_map().write(repo.folder / "map.tzk")
        repo.commit("old")
        small_map(moved=40).write(repo.folder / "map.tzk")
        expected = "~ node 3 moved 40.0 units: (300, 0, 0) → (300, 0, 40)"
        for command in ("git show HEAD:map.tzk | $N diff - map.tzk", "$N diff <(git show HEAD:map.tzk) map.tzk"):
            run = shell(command, repo.folder, env=repo.env)
            self.assertEqual(run.returncode, 0, (command, run.stderr))
            self.assertIn(expected, run.stdout.decode(), command)


if __name__ == "__main__":
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(FileEdgesTest)
    if ONLY:
        suite = unittest.TestSuite([FileEdgesTest(ONLY)])
    sys.exit(0 if unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful() else 1)
