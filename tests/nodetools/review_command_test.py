#!/usr/bin/python3
"""`nodetools view OLD NEW`, the review page, as a command: what it refuses
(damaged maps with check's message, options that need two maps), the page
it writes holding both files, and `git difftool -t tzk` after git-setup
under real git with a temporary HOME and config: a page per changed node
file in the temporary folder, its path printed, $BROWSER started on it
from an argument vector when there is a display.

Usage: review_command_test.py NODETOOLS [--only NAME]
"""
import base64
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
from file_edges_test import nodetools, small_map  # noqa: E402
from git_repository import GitRepository  # noqa: E402
from node_files import test_arguments  # noqa: E402

ARGS, ONLY = test_arguments(sys.argv[1:])
NODETOOLS = str(Path(ARGS[0]).resolve())


def page_data(page):
    """The JSON the page carries."""
    text = page.read_text(encoding="utf-8")
    found = re.search(r'<script type="application/json" id="map-data">(.*?)</script>', text, re.S)
    return json.loads(found.group(1))


class ReviewCommandTest(unittest.TestCase):
    def setUp(self):
        self.dir = Path(tempfile.mkdtemp(prefix="review-command-test-"))
        small_map().write(self.dir / "old.tzk")
        small_map(moved=40).write(self.dir / "new.tzk")

    def tearDown(self):
        shutil.rmtree(self.dir)

    def run_view(self, *args, env=None):
        return nodetools("view", *args, cwd=self.dir, env=env)

    def test_the_page_holds_both_files_and_the_matching(self):
        run = self.run_view("old", "new", "--by-position", "--tolerance", "2.5")
        self.assertEqual(run.returncode, 0, run.stderr)
        data = page_data(self.dir / "new.review.html")
        self.assertEqual(base64.b64decode(data["old"]["file"]), (self.dir / "old.tzk").read_bytes())
        self.assertEqual(base64.b64decode(data["new"]["file"]), (self.dir / "new.tzk").read_bytes())
        self.assertEqual(data["options"], {"tolerance": 2.5, "byPosition": True})
        self.assertEqual((data["old"]["path"], data["new"]["path"]), ("old.tzk", "new.tzk"))

    def test_refusals(self):
        (self.dir / "short.tzk").write_bytes(small_map().bytes()[:1000])
        check = nodetools("check", "short.tzk", cwd=self.dir)
        check_message = re.search(r"damaged-file: (.*) \[damaged-file\]", check.stdout.decode()).group(1)
        cases = [
            (["short", "new", "-o", "page.html"], check_message),
            (["old", "short", "-o", "page.html"], check_message),
            (["-", "-", "-o", "page.html"], "standard input can be only one of OLD and NEW\n"),
            (["old", "--by-position"], "compare two maps: give OLD NEW\n"),
            (["old", "--tolerance", "3"], "compare two maps: give OLD NEW\n"),
            (["old", "new", "--from", "0"], "--from is for the page of one map\n"),
            (["old", "new", "-o", "new.tzk"], "will not write the page over its input"),
            (["old", "new", "--difftool", "map.tzk", "-o", "page.html"], "no -o\n"),
            (["old", "new", "--tolerance", "nan"], "expected a finite distance of 0 or more, not nan"),
        ]
        for args, message in cases:
            run = self.run_view(*args)
            self.assertEqual(run.returncode, 1, args)
            self.assertIn(message, run.stderr.decode(), args)
            self.assertTrue(run.stderr.decode().startswith("nodetools view: "), (args, run.stderr))
        self.assertFalse((self.dir / "page.html").exists())
        self.assertEqual((self.dir / "new.tzk").read_bytes(), small_map(moved=40).bytes())

    def test_git_difftool_writes_and_opens_a_page_per_changed_map(self):
        repo = GitRepository(self.dir / "repo", NODETOOLS)
        self.assertEqual(repo.nodetools("git-setup").returncode, 0)
        cmd = repo.git("config", "--local", "difftool.tzk.cmd").stdout.decode()
        self.assertIn(" view \"$LOCAL\" \"$REMOTE\" --difftool \"$MERGED\"", cmd)
        for name in ("map.tzk", "other map.tzk"):
            small_map().write(repo.folder / name)
        repo.commit("old")
        for name in ("map.tzk", "other map.tzk"):
            small_map(moved=40).write(repo.folder / name)
        repo.commit("new")
        temporary = self.dir / "tmp"
        temporary.mkdir()
        opened = self.dir / "opened"
        browser = self.dir / "browser"
        browser.write_text(f"#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '{opened}'; done\n")
        browser.chmod(0o755)
        cases = [
            ({"DISPLAY": ":0", "BROWSER": str(browser)}, True),
            ({"DISPLAY": "", "WAYLAND_DISPLAY": ""}, False),
        ]
        for display, opens in cases:
            opened.unlink(missing_ok=True)
            env = {**repo.env, "TMPDIR": str(temporary), **display}
            run = subprocess.run(["git", "difftool", "-y", "-t", "tzk", "HEAD~1", "HEAD", "--", "*.tzk"],
                                 cwd=repo.folder, env=env, capture_output=True, timeout=600)
            self.assertEqual(run.returncode, 0, run.stderr)
            pages = [Path(line) for line in run.stdout.decode().splitlines()]
            self.assertEqual(len(pages), 2, run.stdout)
            for page, name in zip(sorted(pages), ("map", "other map")):
                self.assertEqual(page.parent, temporary)
                self.assertTrue(page.name.startswith(name + "-review-") and page.name.endswith(".html"), page)
                data = page_data(page)
                self.assertEqual(data["new"]["path"], name + ".tzk")
                self.assertEqual(base64.b64decode(data["new"]["file"]), small_map(moved=40).bytes())
            # The browser is not waited for: its lines may come after git ends.
            expected = sorted(str(page) for page in pages) if opens else []
            for _ in range(100):
                shown = sorted(opened.read_text().splitlines()) if opened.exists() else []
                if len(shown) >= len(expected):
                    break
                time.sleep(0.05)
            self.assertEqual(shown, expected, display)

    def test_git_difftool_shows_a_map_added_or_deleted(self):
        # git names the missing side /dev/null: read as a map with no node.
        repo = GitRepository(self.dir / "repo", NODETOOLS)
        self.assertEqual(repo.nodetools("git-setup").returncode, 0)
        (repo.folder / "keep.txt").write_text("x\n")
        repo.commit("start")
        small_map().write(repo.folder / "map.tzk")
        repo.commit("added")
        (repo.folder / "map.tzk").unlink()
        repo.commit("deleted")
        env = {**repo.env, "TMPDIR": str(self.dir), "DISPLAY": "", "WAYLAND_DISPLAY": ""}
        for revisions, side in ((["HEAD~2", "HEAD~1"], "old"), (["HEAD~1", "HEAD"], "new")):
            run = subprocess.run(["git", "difftool", "-y", "-t", "tzk", *revisions, "--", "map.tzk"],
                                 cwd=repo.folder, env=env, capture_output=True, timeout=600)
            self.assertEqual(run.returncode, 0, run.stderr)
            pages = [Path(line) for line in run.stdout.decode().splitlines()]
            self.assertEqual(len(pages), 1, run.stdout)
            data = page_data(pages[0])
            self.assertEqual(data[side]["summary"]["nodes"], 0, side)
            other = "new" if side == "old" else "old"
            self.assertGreater(data[other]["summary"]["nodes"], 0, other)


if __name__ == "__main__":
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(ReviewCommandTest)
    if ONLY:
        suite = unittest.TestSuite([ReviewCommandTest(ONLY)])
    sys.exit(0 if unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful() else 1)
