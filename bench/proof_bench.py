#!/usr/bin/env python3
"""What proving a rip costs (see scripts/bench-proof), on a long CD image
made from real recordings (bench/cd_image.py):

1. The checksums' share of a rip: bench/proof_bench.cpp, through the host's
   own encode job and PCM pass, every track with and without its checksums
   in one process (the target: at most 2 % of the rip's time).
2. What `verify` reads: the bytes the Wine process running `vantrel-host
   verify DISC.cue` read (the rchar of /proc/PID/io, which Linux adds to the
   parent's when it reaps a child: the parent here is a shell of its own),
   for the BINARY image and the same audio as FLAC and WavPack. Wine's own
   reads (its libraries, the program's file) are taken out by verifying a
   small image of the same shape first; what is left is set against the
   image file's size (the target: the image read once).
"""
import argparse
import os
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
from wine_paths import windows_path  # noqa: E402

from cd_image import COMPRESSED, Image, recordings  # noqa: E402

KINDS = {"BINARY": None, "FLAC": "flac", "WavPack": "wavpack"}


def verify_reads(host, sheet):
    """(bytes, read calls) of one verify's Wine process; ends the program
    when verify fails."""
    script = '"$@" >/dev/null; echo "exit $?"; cat /proc/$$/io'
    out = subprocess.run(["sh", "-c", script, "sh", "wine", host, "verify", windows_path(sheet)],
                         check=True, capture_output=True, text=True).stdout
    fields = dict(line.split(": ", 1) for line in out.splitlines() if ": " in line)
    if "exit 0" not in out.splitlines():
        sys.exit(f"bench-proof: verify {sheet} failed:\n{out}")
    return int(fields["rchar"]), int(fields["syscr"])


def image_sheets(folder, pcm, minutes, tracks):
    """Each kind's sheet and image file of one image."""
    os.makedirs(folder)
    image = Image(folder, pcm, minutes, tracks)
    sheets = {}
    for kind, compressed in KINDS.items():
        sheet = image.cue if compressed is None else image.compressed(compressed)
        name = "disc.bin" if compressed is None else COMPRESSED[compressed][0]
        sheets[kind] = (sheet, os.path.join(folder, name))
    return sheets


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--minutes", type=float, default=74.0)
    parser.add_argument("--tracks", type=int, default=15)
    parser.add_argument("--rounds", type=int, default=2,
                        help="rounds of the checksums' share (0: verify's reads alone)")
    parser.add_argument("--wav", nargs="*", default=[], help="long WAV files to use instead")
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    options = parser.parse_args()
    build = os.path.abspath(options.build)
    folder = os.path.join(build, "bench", "proof")
    shutil.rmtree(folder, ignore_errors=True)
    pcm = recordings(options.wav, "bench-proof")
    large = image_sheets(os.path.join(folder, "large"), pcm, options.minutes, options.tracks)
    # Long enough for every track to hold more than AccurateRip's edges.
    small = image_sheets(os.path.join(folder, "small"), pcm, options.tracks * 0.1, options.tracks)
    host = os.path.join(build, "bin", "vantrel-host.exe")
    print(f"== {options.minutes:g} min in {options.tracks} tracks; load average "
          f"{os.getloadavg()[0]:.1f} at the start", flush=True)

    print("What verify reads: bytes its Wine process read, for the long image and beyond the small")
    print("| image | file size | read by verify | read, less the small image's | "
          "file size, less the small image's | ratio | read calls |")
    print("|---|---|---|---|---|---|---|")
    for kind in KINDS:
        verify_reads(host, small[kind][0])  # Wine and the files warmed up
        small_read, _ = verify_reads(host, small[kind][0])
        large_read, calls = verify_reads(host, large[kind][0])
        size = os.path.getsize(large[kind][1])
        beyond = size - os.path.getsize(small[kind][1])
        print(f"| {kind} | {size:,} | {large_read:,} | {large_read - small_read:,} | {beyond:,} | "
              f"{(large_read - small_read) / beyond:.4f} | {calls:,} |", flush=True)

    if options.rounds > 0:
        print(f"The checksums' share of a rip ({options.rounds} round(s)):", flush=True)
        program = os.path.join(build, "bench", "proof_bench.exe")
        subprocess.run([os.path.join(build, "wine-run"), program,
                        windows_path(large["BINARY"][0]), "--rounds", str(options.rounds)],
                       check=True)
    print(f"load average {os.getloadavg()[0]:.1f} at the end")
    shutil.rmtree(folder)


if __name__ == "__main__":
    main()
