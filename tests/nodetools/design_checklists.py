#!/usr/bin/python3
"""Keeps the checklists of docs/design.md and the contributor's guide
(CONTRIBUTING.md) true as the tree changes: every file they name exists,
every function or type they name is in the file named with it, and every
test they name is a test of the suite.

Run with the source root; prints every stale reference."""
import os
import re
import sys

PATH = re.compile(r"`((?:nodetools|tests|docs|common|support|tools)/[\w./-]+)`")
TEST = re.compile(r"`([A-Z]\w+)\.([A-Z]\w+)`")
PYTHON_TEST = re.compile(r"`(test_\w+)`")
# "`Name` (`path`" or "`Name` in `path`": the function or type is in that file.
NAME_IN = re.compile(r"`([A-Z]\w+)`\s+(?:\(|in\s+)`((?:nodetools|tests)/[\w./-]+)`")


def test_defined(root, suite, name):
    pattern = re.compile(r"\bTEST(?:_F|_P)?\(\s*" + suite + r"\s*,\s*" + name + r"\s*\)")
    for folder, _, names in os.walk(os.path.join(root, "tests")):
        for file_name in names:
            if file_name.endswith(".cpp"):
                with open(os.path.join(folder, file_name), encoding="utf-8") as f:
                    if pattern.search(f.read()):
                        return True
    return False


def python_test_defined(root, name):
    for folder, _, names in os.walk(os.path.join(root, "tests")):
        for file_name in names:
            if file_name.endswith(".py"):
                with open(os.path.join(folder, file_name), encoding="utf-8") as f:
                    if re.search(r"\bdef " + name + r"\(", f.read()):
                        return True
    return False


def stale_references(root, text):
    problems = []
    for path in sorted(set(PATH.findall(text))):
        if not os.path.exists(os.path.join(root, path)):
            problems.append(f"names {path}, which does not exist")
    for suite, name in sorted(set(TEST.findall(text))):
        if not test_defined(root, suite, name):
            problems.append(f"names the test {suite}.{name}, which is not in tests/")
    for name in sorted(set(PYTHON_TEST.findall(text))):
        if not python_test_defined(root, name):
            problems.append(f"names the test {name}, which is not in tests/")
    for name, path in sorted(set(NAME_IN.findall(text))):
        full = os.path.join(root, path)
        if os.path.isfile(full):
            with open(full, encoding="utf-8") as f:
                if not re.search(r"(\b" + name + r"\s*\(|\b(enum class|struct|class) " + name + r"\b)", f.read()):
                    problems.append(f"names {name} in {path}, which defines no such function or type")
    return problems


def main():
    root = sys.argv[1]
    stale = False
    for document in ("docs/design.md", "CONTRIBUTING.md"):
        with open(os.path.join(root, document), encoding="utf-8") as f:
            problems = stale_references(root, f.read())
        for problem in problems:
            print(document + " " + problem)
        stale = stale or bool(problems)
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main())
