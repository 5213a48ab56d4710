#!/usr/bin/python3
"""Holds nodetools' folders to one direction: each file includes only files of
its own folder or of a lower layer, and no two modules (a header with its
source file) include each other, directly or round a longer loop.

  platform -> model, output -> format -> checks -> report, render, view, diff, edit, exchange -> config, merge
  -> page_core -> commands | wasm -> main.cpp

Run with the nodetools source folder; prints every offending include."""
import os
import re
import sys

# Folders of one layer share a number; siblings may not include each other.
LAYERS = {
    "platform": -1,
    "model": 0, "output": 0,
    "format": 1,
    "checks": 2,
    "report": 3, "render": 3, "view": 3, "diff": 3, "edit": 3, "exchange": 3,
    "merge": 3.5,  # the merge of whole files, joining lists under edit's byte rules
    "config": 3.5,  # the settings of check, applied through report/
    "page_core": 3.7,  # the page's core: check and edit for the page, and its settings
    "commands": 4,
    "wasm": 4,  # the page core's WebAssembly build: its exports
    "": 5,  # main.cpp
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def sources(root):
    for folder, _, names in os.walk(root):
        for name in names:
            if name.endswith((".h", ".cpp")):
                path = os.path.join(folder, name)
                yield os.path.relpath(path, root).replace(os.sep, "/")


def module(path):
    return os.path.splitext(path)[0]


def folder(path):
    return path.rsplit("/", 1)[0] if "/" in path else ""


def includes(root, path):
    with open(os.path.join(root, path), encoding="utf-8") as f:
        text = f.read()
    # Only includes of nodetools' own folders; the shared headers and the
    # generated ones are outside the arrow.
    return [name for name in INCLUDE.findall(text)
            if "/" in name and os.path.exists(os.path.join(root, name))]


def upward_includes(root, files):
    problems = []
    for path in files:
        here = folder(path)
        if here not in LAYERS:
            problems.append(f"{path}: folder {here}/ has no layer; add it to LAYERS in {sys.argv[0]}")
            continue
        for name in includes(root, path):
            there = folder(name)
            if there == here:
                continue
            if there not in LAYERS:
                problems.append(f"{path}: includes {name}, whose folder {there}/ has no layer")
            elif LAYERS[there] >= LAYERS[here]:
                side = "a sibling" if LAYERS[there] == LAYERS[here] else "an upper"
                problems.append(f"{path}: includes {name} from {side} layer ({there}/ is not below {here or 'main'})")
    return problems


def module_cycles(root, files):
    graph = {}
    for path in files:
        graph.setdefault(module(path), set()).update(module(n) for n in includes(root, path) if module(n) != module(path))
    cycles, state = [], {}

    def visit(node, trail):
        state[node] = "open"
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == "open":
                loop = trail[trail.index(nxt):] + [nxt]
                cycles.append("include cycle: " + " -> ".join(loop))
            elif nxt not in state:
                visit(nxt, trail + [nxt])
        state[node] = "done"

    for node in sorted(graph):
        if node not in state:
            visit(node, [node])
    return cycles


def main():
    root = sys.argv[1]
    files = sorted(sources(root))
    problems = upward_includes(root, files) + module_cycles(root, files)
    for problem in problems:
        print(problem)
    print(f"{len(files)} files, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
