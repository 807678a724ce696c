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

The host's rooms are floors of their own: each room (host/ROOM/) includes
only itself and the rooms that host/CMakeLists.txt lets it use
(`vantrel_host_room(ROOM USES ...)`, and what those use in turn), which must
make no cycle; host/main.cpp stands on them all. A room marked PURE there
takes bytes and makes no Windows call: it includes no system header but the
C++ standard library's (no <windows.h>, no <FLAC/...>), and <yaml.h>, the
header of libyaml, which includes only the C library's. Inside host/ a room's
header is named by its room ("session/worker_pool.h"), as the build's one
include root per room finds it.

Each quoted include is resolved as the compiler resolves it (the including
file's folder first, then the include roots) and must land on an allowed
floor; an include that climbs out with ../ fails too.
usage: include_floors.py SOURCE_ROOT
"""
import os
import re
import sys

ROOTS = ["src", "interface", "id3v1", "res", "host", "tests", "bladeenc", "bench"]
BELOW_SRC = {"interface", "id3v1", "res"}
ALLOWED = {
    "interface": {"interface"},
    "id3v1": {"id3v1"},
    "src/base": {"src/base"} | BELOW_SRC,
    "src/stream": {"src/stream", "src/base"} | BELOW_SRC,
    "src/dialogs": {"src/dialogs", "src/base"} | BELOW_SRC,
    "src/exports": {"src/exports", "src/stream", "src/dialogs", "src/base"} | BELOW_SRC,
    "bladeenc": {"bladeenc", "interface"},
    "tests": {"tests", "host", "interface", "id3v1", "res"},
    "bench": {"bench", "tests", "host", "interface", "id3v1", "res"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SYSTEM_INCLUDE = re.compile(r'^\s*#\s*include\s+<([^>]+)>')
# The C++ standard library's headers are bare names: <cstdint>, <string>.
STANDARD_HEADER = re.compile(r"^[a-z_]+$")
# C libraries whose headers include nothing but the C library's.
PURE_LIBRARY_HEADERS = {"yaml.h"}
ROOM = re.compile(r"vantrel_host_room\(\s*(\w+)([^)]*)\)", re.S)


def host_rooms(root):
    """Each room and the rooms it may use, from host/CMakeLists.txt; the
    order they make, or the cycle that stops one; the rooms marked PURE."""
    with open(os.path.join(root, "host", "CMakeLists.txt"), encoding="utf-8") as text:
        cmake = re.sub(r"#.*", "", text.read())
    uses = {}
    pure = set()
    for name, arguments in ROOM.findall(cmake):
        words = arguments.split()
        marks = words[:words.index("SOURCES")] if "SOURCES" in words else words
        if "PURE" in marks:
            pure.add(name)
        listed = words[words.index("USES") + 1:] if "USES" in words else []
        uses[name] = set(listed[:listed.index("SOURCES")] if "SOURCES" in listed else listed)
    order, done, path = [], set(), []

    def visit(room):
        if room in path:
            sys.exit("host rooms use each other in a cycle: " +
                     " -> ".join(path[path.index(room):] + [room]))
        if room in done:
            return
        path.append(room)
        for used in sorted(uses.get(room, ())):
            if used not in uses:
                sys.exit(f"host room {room} uses {used}, which is no room")
            visit(used)
        path.pop()
        done.add(room)
        order.append(room)

    for room in sorted(uses):
        visit(room)
    return uses, order, pure


def closure(uses, room):
    seen = set()
    stack = [room]
    while stack:
        for used in uses[stack.pop()]:
            if used not in seen:
                seen.add(used)
                stack.append(used)
    return seen


def floor_of(path, rooms):
    """The floor a file (relative to the root, with /) stands on."""
    parts = path.split("/")
    if parts[0] == "src" and len(parts) > 2:
        return "src/" + parts[1]
    if parts[0] == "host":
        return "host/" + parts[1] if len(parts) > 2 and parts[1] in rooms else "host"
    return parts[0]


def resolve(root, including, name):
    for folder in [os.path.dirname(including)] + ROOTS:
        candidate = os.path.normpath(os.path.join(folder, name))
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate.replace(os.sep, "/")
    return None


def main():
    root = sys.argv[1]
    uses, order, pure = host_rooms(root)
    allowed = dict(ALLOWED)
    for room in uses:
        allowed["host/" + room] = {"host/" + r for r in closure(uses, room) | {room}} | \
            {"interface", "id3v1"}
    allowed["host"] = {"host"} | {"host/" + r for r in uses} | {"interface", "id3v1"}
    for floor in ("tests", "bench"):
        allowed[floor] = allowed[floor] | {"host/" + r for r in uses}
    wrong = []
    checked = 0
    for top in sorted({r.split("/")[0] for r in allowed}):
        for folder, _, files in os.walk(os.path.join(root, top)):
            for file_name in files:
                if not file_name.endswith((".h", ".cpp", ".rc")):
                    continue
                path = os.path.relpath(os.path.join(folder, file_name), root).replace(os.sep, "/")
                source_floor = floor_of(path, uses)
                if source_floor not in allowed:
                    continue
                with open(os.path.join(root, path), encoding="utf-8", errors="replace") as text:
                    for number, line in enumerate(text, 1):
                        system = SYSTEM_INCLUDE.match(line)
                        if system and source_floor[len("host/"):] in pure:
                            checked += 1
                            if not (STANDARD_HEADER.match(system.group(1)) or
                                    system.group(1) in PURE_LIBRARY_HEADERS):
                                wrong.append(f"{path}:{number}: {source_floor}/ is pure and "
                                             f"includes <{system.group(1)}>")
                            continue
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
                        target_floor = floor_of(target, uses)
                        if target_floor not in allowed[source_floor]:
                            wrong.append(f"{path}:{number}: {source_floor}/ includes "
                                         f"{target}, on floor {target_floor}/")
                        elif source_floor.startswith("host") and target_floor.startswith("host/") \
                                and name != target[len("host/"):]:
                            wrong.append(f"{path}:{number}: names {target} as \"{name}\", "
                                         f"not by its room")
    for line in wrong:
        print(line)
    print(f"{checked} includes checked, {len(wrong)} against the floors; "
          f"the host's rooms from the ground up: {' < '.join(order)}; "
          f"pure: {', '.join(room for room in order if room in pure)}")
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
