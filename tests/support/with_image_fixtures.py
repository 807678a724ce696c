#!/usr/bin/env python3
"""Runs a test program whose tests read FLAC and WavPack images made by
Debian's flac, metaflac and wavpack, which are Linux programs and so cannot
be started from inside Wine.

1. PROGRAM --write-image-sources DIR, under Wine: the WAV files and sheets
   the images are made from, and recipe.txt, one command a line, its words
   split by tabs (tests/support/image_fixtures.cpp);
2. each command of the recipe, in DIR (only flac, metaflac and wavpack);
3. PROGRAM ARGUMENTS..., under Wine, with VANTREL_IMAGE_FIXTURES naming DIR.
DIR is removed when the tests pass and kept when anything fails.

usage: with_image_fixtures.py --wine-run WINE_RUN PROGRAM [ARGUMENTS ...]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

from wine_paths import windows_path

PROGRAMS = {"flac", "metaflac", "wavpack"}


def run_recipe(folder):
    with open(os.path.join(folder, "recipe.txt"), encoding="utf-8") as recipe:
        commands = [line.rstrip("\n").split("\t") for line in recipe if line.strip()]
    if not commands:
        print("with_image_fixtures: the recipe is empty")
        return False
    for command in commands:
        if command[0] not in PROGRAMS:
            print(f"with_image_fixtures: the recipe runs {command[0]}, which is not one of "
                  f"{', '.join(sorted(PROGRAMS))}")
            return False
        done = subprocess.run(command, cwd=folder, capture_output=True, text=True)
        if done.returncode != 0:
            print(f"with_image_fixtures: {' '.join(command)} failed (exit {done.returncode}):")
            print(done.stdout + done.stderr)
            return False
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--wine-run", required=True)
    parser.add_argument("program")
    parser.add_argument("arguments", nargs=argparse.REMAINDER)
    options = parser.parse_args()

    folder = tempfile.mkdtemp(prefix="vantrel-images-", dir=os.path.dirname(options.program))
    # A Wine process that could not start under a loaded machine may end with
    # exit code 0 having written nothing: the recipe's presence is the proof.
    recipe = os.path.join(folder, "recipe.txt")
    for _ in range(3):
        written = subprocess.run([options.wine_run, options.program, "--write-image-sources",
                                  windows_path(folder)])
        if written.returncode != 0 or os.path.isfile(recipe):
            break
        print("with_image_fixtures: the program wrote no recipe; running it again")
    if written.returncode != 0 or not os.path.isfile(recipe) or not run_recipe(folder):
        print(f"with_image_fixtures: the images were not made; files kept in {folder}")
        return 1
    environment = dict(os.environ, VANTREL_IMAGE_FIXTURES=windows_path(folder))
    tested = subprocess.run([options.wine_run, options.program] + options.arguments,
                            env=environment)
    if tested.returncode != 0:
        print(f"with_image_fixtures: images kept in {folder}")
        return tested.returncode
    shutil.rmtree(folder)
    return 0


if __name__ == "__main__":
    sys.exit(main())
