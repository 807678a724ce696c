#!/usr/bin/env python3
"""The build itself refuses what a pure room of the host must not include:
a source of such a room, compiled with that room's own command from the
build's compile_commands.json, fails with <windows.h> planted in it and with
an include of a room above it, while the same source unchanged compiles.
usage: pure_rooms_build_test.py SOURCE_ROOT BUILD_DIR
"""
import json
import os
import shlex
import subprocess
import sys
import tempfile

# (the room's source, what is planted, what the compiler must say)
CASES = [
    ("host/proof/crc32.cpp", "#include <windows.h>\n", "a pure room of the host includes <windows.h>"),
    ("host/core/hex_text.cpp", "#include <wininet.h>\n", "a pure room of the host includes <wininet.h>"),
    ("host/sheets/cue_sheet.cpp", '#include "session/worker_pool.h"\n', "session/worker_pool.h"),
    ("host/naming/name_template.cpp", '#include "files/temporary_file.h"\n', "files/temporary_file.h"),
]


def compile_command(commands, source):
    for entry in commands:
        if os.path.realpath(entry["file"]) == os.path.realpath(source):
            return entry["directory"], shlex.split(entry["command"])
    return None, None


def compile_with(directory, command, source, planted_source):
    """The room's command with its source swapped for another, checked only."""
    arguments = []
    skip = False
    for word in command:
        if skip:
            skip = False
            continue
        if word == "-o":
            skip = True
            continue
        if os.path.realpath(os.path.join(directory, word)) == os.path.realpath(source):
            word = planted_source
        arguments.append(word)
    result = subprocess.run(arguments + ["-fsyntax-only"], cwd=directory,
                            capture_output=True, text=True)
    return result.returncode, result.stdout + result.stderr


def main():
    root, build = sys.argv[1], sys.argv[2]
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as file:
        commands = json.load(file)
    failures = []
    for relative, planted, expected in CASES:
        source = os.path.join(root, relative)
        directory, command = compile_command(commands, source)
        if command is None:
            failures.append(f"{relative}: no compile command in the build")
            continue
        with open(source, encoding="utf-8") as file:
            original = file.read()
        # Outside the tree (a room names its own headers by the room, through
        # the include roots), where no check of the tree meets it.
        for text, must_compile in ((original, True), (planted + original, False)):
            with tempfile.NamedTemporaryFile("w", suffix=".cpp", encoding="utf-8",
                                             delete=False) as copy:
                copy.write(text)
            try:
                code, said = compile_with(directory, command, source, copy.name)
            finally:
                os.unlink(copy.name)
            if must_compile and code != 0:
                failures.append(f"{relative} unchanged does not compile:\n{said}")
            elif not must_compile and (code == 0 or expected not in said):
                failures.append(f"{relative} with {planted.strip()}: exit {code}, "
                                f"expected '{expected}' in:\n{said}")
    for failure in failures:
        print("FAIL", failure)
    print(f"{len(CASES)} planted includes, {len(failures)} not refused by the build")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
