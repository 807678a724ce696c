#!/usr/bin/env python3
"""Refuses a merge's conflict markers left in any file of the tree: a
README row once went out with both of its sides. A file counts when git
tracks it (every file below ROOT, when ROOT is not a git checkout)."""
import os
import re
import subprocess
import sys

MARKER = re.compile(rb"^(<<<<<<<|>>>>>>>)( |$)", re.MULTILINE)


def tracked_files(root):
    try:
        listing = subprocess.run(["git", "-C", root, "ls-files", "-z"], check=True,
                                 capture_output=True).stdout
        return [name.decode() for name in listing.split(b"\0") if name]
    except (OSError, subprocess.CalledProcessError):
        return [os.path.relpath(os.path.join(folder, name), root)
                for folder, dirs, names in os.walk(root)
                if not os.path.relpath(folder, root).startswith((".git", "build", ".cache"))
                for name in names]


def main():
    root = sys.argv[1]
    found = []
    for name in tracked_files(root):
        path = os.path.join(root, name)
        if not os.path.isfile(path):
            continue
        with open(path, "rb") as file:
            text = file.read()
        for match in MARKER.finditer(text):
            line = text.count(b"\n", 0, match.start()) + 1
            found.append(f"{name}:{line}")
    for place in found:
        print(f"a merge's conflict marker at {place}")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
