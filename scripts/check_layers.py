#!/usr/bin/env python3
"""Checks that the code keeps its layers apart.

- engine/ never includes app code: every quoted include of a file under engine/ names another file of
  engine/ (or one beside it), never one of src/.
- The folders of src/ include each other without a cycle. A folder is a file's directory under src/
  (core, userdata, minigames/plaza, ...); the files directly in src/ (main.cpp, the composition root)
  are one more folder, so a subsystem that includes the composition root closes a cycle too.
- Nothing in src/ wires itself from a static initialiser (a namespace-scope variable set by a lambda
  called on the spot, `const bool kHooked = [] { ... }();`): the composition root connects the
  subsystems. A type's registration (TOVRA_REGISTER_TYPE) is no wiring.

Usage: check_layers.py [ROOT]   (ROOT: the repository, by default the one this script is in)
Exits 1, naming each offending include, when a rule is broken.
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".inl")


def sources(top):
    for directory, dirs, files in os.walk(top):
        dirs.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.join(directory, name)


def quoted_includes(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                yield number, m.group(1)


def resolve(root, includer, name):
    """The file a quoted include names, as the build finds it: beside the includer, then in src/
    (the app's include folder), then from the repository root; None when it is none of ours."""
    for base in (os.path.dirname(includer), os.path.join(root, "src"), root):
        candidate = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(candidate):
            return candidate
    return None


def inside(path, folder):
    return os.path.commonpath([os.path.abspath(path), os.path.abspath(folder)]) == os.path.abspath(folder)


def engine_problems(root):
    engine, app = os.path.join(root, "engine"), os.path.join(root, "src")
    problems = []
    if not os.path.isdir(engine):
        return problems
    for path in sources(engine):
        for number, name in quoted_includes(path):
            target = resolve(root, path, name)
            if target and inside(target, app):
                problems.append(f'{os.path.relpath(path, root)}:{number}: the engine includes app code "{name}"')
    return problems


def folder_of(app, path):
    rel = os.path.relpath(os.path.dirname(path), app)
    return "src/" if rel == "." else rel.replace(os.sep, "/")


def folder_graph(root):
    """{folder: {included folder: first include that makes the edge}}"""
    app = os.path.join(root, "src")
    graph = {}
    if not os.path.isdir(app):
        return graph
    for path in sources(app):
        here = folder_of(app, path)
        edges = graph.setdefault(here, {})
        for number, name in quoted_includes(path):
            target = resolve(root, path, name)
            if not target or not inside(target, app):
                continue
            there = folder_of(app, target)
            if there != here:
                edges.setdefault(there, f'{os.path.relpath(path, root)}:{number} includes "{name}"')
                graph.setdefault(there, {})
    return graph


def cycles(graph):
    """One cycle for each group of folders that reach each other (Tarjan's strongly connected
    components), as a list of folders that starts and ends with the same one."""
    index, low, stack, on_stack, groups = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        # Iterative, so that no depth of the graph can exhaust the interpreter's stack.
        work = [(v, iter(sorted(graph[v])))]
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        while work:
            node, children = work[-1]
            child = next(children, None)
            if child is not None:
                if child not in index:
                    index[child] = low[child] = counter[0]
                    counter[0] += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(graph[child]))))
                elif child in on_stack:
                    low[node] = min(low[node], index[child])
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                group = []
                while True:
                    w = stack.pop()
                    on_stack.discard(w)
                    group.append(w)
                    if w == node:
                        break
                if len(group) > 1:
                    groups.append(set(group))

    for v in sorted(graph):
        if v not in index:
            visit(v)

    found = []
    for group in groups:
        # The shortest way back to the group's first folder, inside the group.
        start = min(group)
        paths, frontier = {start: [start]}, [start]
        cycle = None
        while frontier and not cycle:
            following = []
            for node in frontier:
                for child in sorted(graph[node]):
                    if child not in group:
                        continue
                    if child == start:
                        cycle = paths[node] + [start]
                        break
                    if child not in paths:
                        paths[child] = paths[node] + [child]
                        following.append(child)
                if cycle:
                    break
            frontier = following
        found.append((sorted(group), cycle))
    return found


def cycle_problems(root):
    graph = folder_graph(root)
    problems = []
    for group, cycle in cycles(graph):
        lines = [f"src/ folders form an include cycle ({', '.join(group)}):"]
        for a, b in zip(cycle, cycle[1:]):
            lines.append(f"  {a} -> {b}: {graph[a][b]}")
        problems.append("\n".join(lines))
    return problems


# A variable at namespace scope (no indentation, as the code is formatted) whose initialiser is a
# lambda called where it stands.
STATIC_WIRING = re.compile(r"^(?:\[\[maybe_unused\]\]\s*)?(?:static\s+|inline\s+)?(?:const\s+)?[\w:<>]+\s+"
                           r"(\w+)\s*=\s*\[[^\]]*\]\s*(?:\([^)]*\))?\s*(?:->\s*[\w:<>]+\s*)?\{(?:.*?)^\}\(\);",
                           re.MULTILINE | re.DOTALL)


def static_wiring_problems(root):
    app = os.path.join(root, "src")
    problems = []
    if not os.path.isdir(app):
        return problems
    for path in sources(app):
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for m in STATIC_WIRING.finditer(text):
            number = text.count("\n", 0, m.start()) + 1
            problems.append(f"{os.path.relpath(path, root)}:{number}: \"{m.group(1)}\" wires at static "
                            "initialisation; connect it in the composition root (src/AppWiring.cpp)")
    return problems


def main(argv):
    root = os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    problems = engine_problems(root) + cycle_problems(root) + static_wiring_problems(root)
    for p in problems:
        print(p)
    if problems:
        print("A lower layer must not include a higher one: declare the interface in the lower one and "
              "let the composition root (src/AppWiring.cpp) fill it in.")
        return 1
    print("Layers kept apart: the engine includes no app code, src/ folders form no include cycle and "
          "nothing in src/ wires itself at static initialisation.")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
