#!/usr/bin/env python3
"""include_floors.py refuses what climbs: a copy of the tree with one wrong
include (or one wrong USES list) planted in it fails the check, with the
planted line named.
usage: include_floors_test.py SOURCE_ROOT
"""
import os
import shutil
import subprocess
import sys
import tempfile

FOLDERS = ["src", "interface", "id3v1", "res", "host", "tests", "bladeenc", "bench"]
CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "include_floors.py")

# (what is planted, file, text added at its top or replaced, what the check must say)
CASES = [
    ("a pure room includes the session", "host/sheets/cue_sheet.cpp",
     '#include "session/worker_pool.h"\n', "host/sheets/cue_sheet.cpp:1: host/sheets/ includes"),
    ("a pure room includes a room beside it", "host/naming/name_template.cpp",
     '#include "sheets/cue_sheet.h"\n', "host/naming/name_template.cpp:1: host/naming/ includes"),
    ("a pure room includes <windows.h>", "host/proof/crc32.cpp",
     '#include <windows.h>\n', "host/proof/crc32.cpp:1: host/proof/ is pure and includes <windows.h>"),
    ("a pure room includes a decoder's header", "host/core/hex_text.h",
     '#include <FLAC/format.h>\n', "host/core/hex_text.h:1: host/core/ is pure and includes <FLAC/format.h>"),
    ("the console includes a command", "host/console/progress_bar.cpp",
     '#include "commands/commands.h"\n', "host/console/progress_bar.cpp:1: host/console/ includes"),
    ("the platform includes the files", "host/platform/file_io.cpp",
     '#include "files/temporary_file.h"\n', "host/platform/file_io.cpp:1: host/platform/ includes"),
    ("a room names its own header bare", "host/session/encode_job.cpp",
     '#include "worker_pool.h"\n', "host/session/encode_job.cpp:1: names host/session/worker_pool.h"),
    ("a room climbs with ../", "host/files/wav_input.cpp",
     '#include "../session/worker_pool.h"\n', "host/files/wav_input.cpp:1: climbs out"),
    ("the host includes the plug-in", "host/commands/usage.cpp",
     '#include "base/module_state.h"\n', "host/commands/usage.cpp:1: host/commands/ includes"),
]
CYCLE = ("vantrel_host_room(core PURE SOURCES", "vantrel_host_room(core PURE USES commands SOURCES")


def copy_tree(source, target):
    for folder in FOLDERS:
        shutil.copytree(os.path.join(source, folder), os.path.join(target, folder),
                        ignore=shutil.ignore_patterns("build", ".*"))


def run_check(root):
    result = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
    return result.returncode, result.stdout + result.stderr


def main():
    source = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        tree = os.path.join(scratch, "tree")
        copy_tree(source, tree)
        code, said = run_check(tree)
        if code != 0:
            failures.append(f"the copy as it is fails:\n{said}")
        for name, path, planted, expected in CASES:
            full = os.path.join(tree, path)
            with open(full, encoding="utf-8") as file:
                original = file.read()
            with open(full, "w", encoding="utf-8") as file:
                file.write(planted + original)
            code, said = run_check(tree)
            with open(full, "w", encoding="utf-8") as file:
                file.write(original)
            if code != 1 or expected not in said:
                failures.append(f"{name}: exit {code}, expected '{expected}' in:\n{said}")
        cmake = os.path.join(tree, "host", "CMakeLists.txt")
        with open(cmake, encoding="utf-8") as file:
            original = file.read()
        if CYCLE[0] not in original:
            failures.append(f"host/CMakeLists.txt has no '{CYCLE[0]}' to plant a cycle in")
        else:
            with open(cmake, "w", encoding="utf-8") as file:
                file.write(original.replace(CYCLE[0], CYCLE[1]))
            code, said = run_check(tree)
            if code == 0 or "cycle" not in said:
                failures.append(f"a cycle of rooms: exit {code}:\n{said}")
    for failure in failures:
        print("FAIL", failure)
    print(f"{len(CASES) + 1} planted faults, {len(failures)} not refused")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
