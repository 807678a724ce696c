#!/usr/bin/env python3
"""The house's floors, checked on every include of our own code: each folder
includes only itself and the floors below it.

    interface/            the two binary interfaces: nothing else of ours
    id3v1/                the ID3v1 tag and genre list: nothing else of ours
    src/base/             on the interfaces, id3v1/ and res/
    src/stream/, src/dialogs/   on src/base/ and what it may use
    src/exports/          on all of src/
    bladeenc/, host/      on the interfaces (host/ also on id3v1/), never on src/
    tests/, bench/        on anything but src/ and bladeenc/: they test the
                          built modules through their exports

Each quoted include is resolved as the compiler resolves it (the including
file's folder first, then the include roots) and must land on an allowed
floor; an include that climbs out with ../ fails too.
usage: include_floors.py SOURCE_ROOT
"""
import os
import re
import sys

ROOTS = ["src", "interface", "id3v1", "res", "host", "host/readers", "host/commands", "host/files",
         "host/session", "host/console", "tests", "bladeenc", "bench"]
BELOW_SRC = {"interface", "id3v1", "res"}
ALLOWED = {
    "interface": {"interface"},
    "id3v1": {"id3v1"},
    "src/base": {"src/base"} | BELOW_SRC,
    "src/stream": {"src/stream", "src/base"} | BELOW_SRC,
    "src/dialogs": {"src/dialogs", "src/base"} | BELOW_SRC,
    "src/exports": {"src/exports", "src/stream", "src/dialogs", "src/base"} | BELOW_SRC,
    "bladeenc": {"bladeenc", "interface"},
    "host": {"host", "interface", "id3v1"},
    "tests": {"tests", "host", "interface", "id3v1", "res"},
    "bench": {"bench", "tests", "host", "interface", "id3v1", "res"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def floor_of(path):
    """The floor a file (relative to the root, with /) stands on."""
    parts = path.split("/")
    if parts[0] == "src" and len(parts) > 2:
        return "src/" + parts[1]
    if parts[0] == "host":
        # The host's own subfolders are one floor: the host.
        return "host"
    return parts[0]


def resolve(root, including, name):
    for folder in [os.path.dirname(including)] + ROOTS:
        candidate = os.path.normpath(os.path.join(folder, name))
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate.replace(os.sep, "/")
    return None


def main():
    root = sys.argv[1]
    wrong = []
    checked = 0
    for top in sorted({r.split("/")[0] for r in ALLOWED}):
        for folder, _, files in os.walk(os.path.join(root, top)):
            for file_name in files:
                if not file_name.endswith((".h", ".cpp", ".rc")):
                    continue
                path = os.path.relpath(os.path.join(folder, file_name), root).replace(os.sep, "/")
                source_floor = floor_of(path)
                allowed = ALLOWED.get(source_floor)
                if allowed is None:
                    continue
                with open(os.path.join(root, path), encoding="utf-8", errors="replace") as text:
                    for number, line in enumerate(text, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        checked += 1
                        name = match.group(1)
                        if name.startswith("../"):
                            wrong.append(f"{path}:{number}: climbs out of its folder: {name}")
                            continue
                        target = resolve(root, path, name)
                        if target is None:
                            continue  # generated at build time
                        if floor_of(target) not in allowed:
                            wrong.append(f"{path}:{number}: {source_floor}/ includes "
                                         f"{target}, on floor {floor_of(target)}/")
    for line in wrong:
        print(line)
    print(f"{checked} includes checked, {len(wrong)} against the floors")
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
