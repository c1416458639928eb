#!/usr/bin/env python3
"""Checks the includes of the library's code against its floors.

Each folder of the code sits on a floor; a file may include headers of its
own folder and of folders on lower floors only, never of a folder on its own
floor or above. And no two source files include each other's headers (a
file's header and source count as one unit).

    check_includes.py SOURCE_DIR
Prints every offending include and exits 1 when there is one.
"""
import os
import re
import sys

# Lowest first. A folder not named here is an error, so a new folder gets a
# floor when it is made.
FLOORS = [
    ["include", "resources"],
    ["platform"],
    ["platform/window", "platform/ole"],
    ["gui"],
    ["gui/metrics", "gui/layout", "gui/images"],
    ["gui/controls"],
    ["launcher"],
    ["engine/settings"],
    ["engine/stores"],
    # What the host hands the library and what every worker consults: the
    # callbacks, the stopping state, the parent window, the library's boxes.
    ["engine/host"],
    ["engine/net", "engine/install"],
    ["dialogs"],
    ["engine/schedule", "engine/download"],
    ["engine/check"],
    # Init, Close, the stop routine and what runs it, the module objects.
    ["engine/lifecycle"],
    ["engine/exports"],
]
CODE_ROOTS = ("include", "resources", "platform", "gui", "launcher", "engine", "dialogs")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def floor_of():
    floors = {}
    for level, folders in enumerate(FLOORS):
        for folder in folders:
            floors[folder] = level
    return floors


def code_files(source):
    for root in CODE_ROOTS:
        for dirpath, _, names in os.walk(os.path.join(source, root)):
            for name in sorted(names):
                if name.endswith((".cpp", ".h", ".c")):
                    yield os.path.relpath(os.path.join(dirpath, name), source).replace(os.sep, "/")


def unit(path):
    return os.path.splitext(path)[0]


def check(source):
    floors = floor_of()
    problems = []
    includes = {}  # unit -> set of units whose headers it includes
    for path in code_files(source):
        folder = os.path.dirname(path)
        if folder not in floors:
            problems.append(f"{path}: folder {folder} has no floor")
            continue
        with open(os.path.join(source, path), encoding="utf-8") as f:
            text = f.read()
        for target in INCLUDE.findall(text):
            target_folder = os.path.dirname(target)
            if not os.path.exists(os.path.join(source, target)):
                # Every include is named from the project root, so that its
                # floor can be told.
                problems.append(f"{path}: includes {target}, which is no path from the project root")
                continue
            if unit(target) != unit(path):
                includes.setdefault(unit(path), set()).add(unit(target))
            if target_folder == folder:
                continue
            if target_folder not in floors:
                problems.append(f"{path}: includes {target}, whose folder has no floor")
            elif floors[target_folder] >= floors[folder]:
                problems.append(f"{path}: includes {target} from the same floor or above")
    for a, targets in sorted(includes.items()):
        for b in sorted(targets):
            if a < b and a in includes.get(b, set()):
                problems.append(f"{a} and {b} include each other's headers")
    return problems


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    problems = check(os.path.abspath(source))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
