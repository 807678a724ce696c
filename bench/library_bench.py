#!/usr/bin/env python3
"""A library ripped at once, and ripped again once it is up to date
(see scripts/bench-library).

Part one: 8 discs of uneven tracks (bench/cd_image.py, real recordings of
Debian's asc-music; each disc of its own length and track count), in
folders of their own, ripped by one `vantrel-host rip --recurse` at its
default -j, against Debian's lame on the same tracks one after another.
Target: the rip at least 13 times as fast on 15 processors.

Part two: a library of 100 short discs ripped once, then run again: every
disc up to date, nothing encoded (each MP3 read back for its CRC). Target:
the run again in under 10 s.

Each part is timed as a whole, wall time, over --rounds rounds (medians).
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
from wine_paths import windows_path  # noqa: E402

from cd_image import Image, recordings  # noqa: E402

# Part one's discs: (share of --minutes, tracks), as uneven as shelves are.
UNEVEN_DISCS = [(1.0, 12), (0.6, 4), (1.4, 18), (0.8, 9), (1.2, 6), (0.5, 3), (1.1, 14), (0.9, 10)]


def timed(command):
    started = time.perf_counter()
    subprocess.run(command, check=True)
    return time.perf_counter() - started


def make_library(folder, pcm, discs, with_wavs):
    """Each (minutes, tracks) as disc.bin and disc.cue in a folder of its own;
    with `with_wavs`, every track also as a WAV file for lame (their paths)."""
    wavs = []
    for number, (minutes, tracks) in enumerate(discs, 1):
        disc = os.path.join(folder, f"Artist {number % 3}", f"Album {number:03d}")
        os.makedirs(disc)
        # Each disc from another point of the recordings, so no two are alike.
        offset = (number * 7919 * 2352) % len(pcm)
        image = Image(disc, pcm[offset:] + pcm[:offset], minutes, tracks)
        if with_wavs:
            wavs += image.track_wavs()
    return wavs


def rip(host, library, out, summary=None):
    command = ["wine", host, "rip", "--recurse", windows_path(library), "--output-dir",
               windows_path(out), "--name", "%folder%/%track% - %title%"]
    output = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    if summary is not None:
        summary.append(next(line for line in output.splitlines()
                            if line.startswith("Done: ")))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--minutes", type=float, default=40.0,
                        help="part one's disc length, on average")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--small-discs", type=int, default=100)
    parser.add_argument("--small-minutes", type=float, default=3.0)
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    options = parser.parse_args()
    build = os.path.abspath(options.build)
    host = os.path.join(build, "bin", "vantrel-host.exe")
    folder = os.path.join(build, "bench", "library")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    processors = len(os.sched_getaffinity(0))
    pcm = recordings([], "bench-library")

    # Part one.
    discs = [(options.minutes * share, tracks) for share, tracks in UNEVEN_DISCS]
    library = os.path.join(folder, "uneven")
    wavs = make_library(library, pcm, discs, True)
    audio = sum(minutes for minutes, _ in discs) * 60
    print(f"== {len(discs)} discs, {len(wavs)} tracks, {audio / 60:.1f} min of audio; "
          f"{processors} processors, load average {os.getloadavg()[0]:.1f} at the start",
          flush=True)
    rips, lames, summary = [], [], []
    for round_number in range(1, options.rounds + 1):
        out = os.path.join(folder, f"uneven-out-{round_number}")
        rips.append(timed_rip(host, library, out, summary))
        shutil.rmtree(out)
        lames.append(timed(["sh", "-c", 'for wav; do lame --quiet -b 128 -m j --noreplaygain '
                            '"$wav" "$wav.mp3" || exit 1; done', "sh", *wavs]))
        print(f"  round {round_number}: rip {rips[-1]:7.2f} s, lame one after another "
              f"{lames[-1]:7.2f} s", flush=True)
    rip_wall, lame_wall = statistics.median(rips), statistics.median(lames)
    print(f"  {summary[-1]}")
    print("| what | wall time (median) | x real time |")
    print("|---|---|---|")
    print(f"| rip --recurse (default -j {processors}) | {rip_wall:.2f} s | {audio / rip_wall:.1f} |")
    print(f"| lame, one track after another | {lame_wall:.2f} s | {audio / lame_wall:.1f} |")
    print(f"rip / lame: {lame_wall / rip_wall:.2f} times as fast (target at least 13 on 15 "
          "processors)", flush=True)

    # Part two.
    small = os.path.join(folder, "small")
    make_library(small, pcm, [(options.small_minutes, 5)] * options.small_discs, False)
    out = os.path.join(folder, "small-out")
    rip(host, small, out)
    agains, summary = [], []
    for round_number in range(1, options.rounds + 1):
        agains.append(timed_rip(host, small, out, summary))
        print(f"  round {round_number}: run again of {options.small_discs} discs up to date "
              f"{agains[-1]:.2f} s", flush=True)
    if not summary[-1].startswith(f"Done: 0 discs ripped, {options.small_discs} up to date"):
        sys.exit(f"bench-library: the run again did not find every disc up to date: {summary[-1]}")
    print(f"  {summary[-1]}")
    print(f"run again of {options.small_discs} discs up to date: "
          f"{statistics.median(agains):.2f} s (median; target under 10 s); load average "
          f"{os.getloadavg()[0]:.1f} at the end")
    shutil.rmtree(folder)


def timed_rip(host, library, out, summary):
    started = time.perf_counter()
    rip(host, library, out, summary)
    return time.perf_counter() - started


if __name__ == "__main__":
    main()
