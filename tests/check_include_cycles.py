#!/usr/bin/env python3
"""Dependencies between the folders of src/ run one way: no folder includes a folder that includes
it back, directly or through others. The top uses the additions and the subsystems, the additions
use the subsystems, the subsystems use the leaf of core and the platform's interfaces, and each
folder of the platform uses only those below it.

    check_include_cycles.py SRC_DIR

Prints each cycle it finds with the includes that make it, and fails.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def folder_graph(src):
    """For each folder of src/, the folders its files include, each with one include that does it."""
    graph = {}
    for folder, _, names in os.walk(src):
        for name in sorted(names):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8", errors="replace") as source:
                for line in source:
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    target = os.path.normpath(os.path.join(folder, match.group(1)))
                    if not os.path.exists(target):
                        target = os.path.normpath(os.path.join(src, match.group(1)))
                    if not os.path.exists(target):
                        continue
                    to = os.path.relpath(os.path.dirname(target), src)
                    here = os.path.relpath(folder, src)
                    if to != here and not to.startswith(".."):
                        graph.setdefault(here, {}).setdefault(
                            to, f"{os.path.relpath(path, src)} includes {os.path.relpath(target, src)}")
    return graph


def cycles(graph):
    """The strongly connected sets of more than one folder (Tarjan's algorithm)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for to in graph.get(node, {}):
            if to not in index:
                visit(to)
                low[node] = min(low[node], low[to])
            elif to in on_stack:
                low[node] = min(low[node], index[to])
        if low[node] == index[node]:
            members = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                members.append(member)
                if member == node:
                    break
            if len(members) > 1:
                found.append(sorted(members))

    for node in sorted(set(graph) | {to for edges in graph.values() for to in edges}):
        if node not in index:
            visit(node)
    return found


def path_within(graph, members, start, goal):
    """The shortest path of includes from start to goal through the folders of one cycle."""
    previous, queue = {start: None}, [start]
    while queue:
        node = queue.pop(0)
        for to in sorted(graph.get(node, {})):
            if to in members and to not in previous:
                previous[to] = node
                queue.append(to)
    steps, node = [], goal
    while previous.get(node) is not None:
        steps.append((previous[node], node))
        node = previous[node]
    return list(reversed(steps))


def main():
    src = sys.argv[1]
    graph = folder_graph(src)
    found = cycles(graph)
    for members in found:
        print("folders that include each other: " + ", ".join(members))
        first = members[0]
        # A way round: from the first folder to one it includes in the set, and back.
        second = next(to for to in sorted(graph[first]) if to in members)
        for step in [(first, second)] + path_within(graph, set(members), second, first):
            print(f"  {step[0]} -> {step[1]}: {graph[step[0]][step[1]]}")
    if found:
        return 1
    print(f"the {len(graph)} folders of src/ that include others do so one way")
    return 0


if __name__ == "__main__":
    sys.exit(main())
