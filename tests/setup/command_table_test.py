"""nodetools' command table, as `nodetools --help` lists it, against what is
written about it: main's opening comment, a docs page for every command and
a README line; and `--version`, which names the commit of the build.
Usage: command_table_test.py NODETOOLS SOURCE_DIR (then unittest's options)"""
import re
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

NODETOOLS = sys.argv.pop(1)
SOURCE = Path(sys.argv.pop(1))


def listed_commands():
    """The subcommands `nodetools --help` lists, in its order."""
    help_text = subprocess.run([NODETOOLS, "--help"], capture_output=True, text=True, check=True).stdout
    section = help_text.split("Subcommands:\n", 1)[1]
    return [line.split()[0] for line in section.splitlines() if line.startswith("  ")]


def names_word(text, word):
    return re.search(r"(?<![\w-])" + re.escape(word) + r"(?![\w-])", text) is not None


def opening_comment(path):
    lines = []
    for line in path.read_text().splitlines():
        if not line.startswith("//"):
            break
        lines.append(line[2:])
    return " ".join(lines)


class CommandTable(unittest.TestCase):
    def setUp(self):
        self.commands = listed_commands()

    def test_help_lists_the_commands(self):
        self.assertIn("check", self.commands)
        self.assertEqual(len(self.commands), len(set(self.commands)), self.commands)

    def test_main_comment_names_every_command_in_order(self):
        named = re.findall(r"`([a-z-]+)`", opening_comment(SOURCE / "nodetools/main.cpp"))
        self.assertEqual(named, self.commands)

    def test_every_command_has_a_docs_page(self):
        titles = {page.name: page.read_text().splitlines()[0] for page in (SOURCE / "docs").glob("*.md")}
        for command in self.commands:
            with self.subTest(command=command):
                own = f"{command}.md" in titles
                covering = [name for name, title in titles.items() if names_word(title.replace("`", ""), command)]
                self.assertTrue(own or covering, f"no docs/{command}.md, and no page's title names {command}")

    def test_every_command_has_a_readme_line(self):
        readme = (SOURCE / "README.md").read_text()
        for command in self.commands:
            with self.subTest(command=command):
                self.assertIn(f"`{command}`", readme)


class Version(unittest.TestCase):
    def test_names_the_release_and_the_commit(self):
        line = subprocess.run([NODETOOLS, "--version"], capture_output=True, text=True, check=True).stdout
        project = re.search(r"project\(nodetools VERSION ([0-9.]+)", (SOURCE / "CMakeLists.txt").read_text())
        release = re.escape(project.group(1))
        origin = r"(commit [0-9a-f]{40}(, with uncommitted changes)?|built outside a git checkout)"
        self.assertRegex(line, rf"^nodetools {release} \({origin}\)\n$")
        inside_git = subprocess.run(["git", "-C", str(SOURCE), "rev-parse", "--show-toplevel"],
                                    capture_output=True, text=True).returncode == 0
        self.assertEqual("(commit " in line, inside_git, line)

    def test_a_source_outside_git_says_so(self):
        with tempfile.TemporaryDirectory() as folder:
            output = Path(folder) / "origin.cpp"
            subprocess.run(["cmake", f"-DSOURCE_DIR={folder}", "-DRELEASE=1.2.3", f"-DOUTPUT={output}",
                            "-P", str(SOURCE / "cmake/build_origin.cmake")], check=True)
            text = output.read_text()
            self.assertIn('RELEASE[] = "1.2.3";', text)
            self.assertIn('BUILD_ORIGIN[] = "built outside a git checkout";', text)


if __name__ == "__main__":
    unittest.main()
