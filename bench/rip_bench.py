#!/usr/bin/env python3
"""The rip of a long CD image, against Debian's lame on the same tracks
(see scripts/bench-rip).

The image (one BINARY file and its cue sheet, bench/cd_image.py) is made
from real recordings: the music of Debian's asc-music, decoded with mpg123
and laid end to end until the image is as long as asked, or from WAV files
given with --wav; the same audio is made into one FLAC and one WavPack file.
Each round runs, in turn and in an order that alternates:
  rip -j 1       vantrel-host rip, one track after another
  rip            vantrel-host rip at its default (every processor it may use)
  rip FLAC       the same of the FLAC image (each worker seeking to its track)
  rip WavPack    the same of the WavPack image
  lame           lame -b 128 -m j --noreplaygain on each track's WAV, one after another
  lame parallel  the same lame runs, as many at once as there are processors
(--images-only: the three default rips alone). Each is timed as a whole
(wall time, and the CPU time of its processes); the medians over the rounds
are compared. Every rip's files must be byte-identical to the first rip's
of the BINARY image at -j 1.
"""
import argparse
import filecmp
import os
import resource
import shutil
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
from wine_paths import windows_path  # noqa: E402

from cd_image import Image, recordings  # noqa: E402

def timed(command, **options):
    """(wall seconds, CPU seconds of the children) of one command."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    started = time.perf_counter()
    subprocess.run(command, check=True, **options)
    wall = time.perf_counter() - started
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return wall, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--minutes", type=float, default=74.0)
    parser.add_argument("--tracks", type=int, default=15)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--wav", nargs="*", default=[], help="long WAV files to use instead")
    parser.add_argument("--images-only", action="store_true",
                        help="only the default rips of the BINARY, FLAC and WavPack images")
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    options = parser.parse_args()
    build = os.path.abspath(options.build)
    folder = os.path.join(build, "bench", "rip")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    processors = len(os.sched_getaffinity(0))
    image = Image(folder, recordings(options.wav, "bench-rip"), options.minutes, options.tracks)
    wavs = [] if options.images_only else image.track_wavs()
    sheets = {"BINARY": image.cue, "FLAC": image.compressed("flac"),
              "WavPack": image.compressed("wavpack")}
    for kind, sheet in sheets.items():
        print(f"   {kind:8s} {os.path.getsize(os.path.join(folder, image_file(sheet))):>11,} "
              f"bytes", flush=True)
    host = os.path.join(build, "bin", "vantrel-host.exe")
    print(f"== {options.minutes:g} min in {options.tracks} tracks, {processors} processors, "
          f"{options.rounds} round(s); load average {os.getloadavg()[0]:.1f} at the start",
          flush=True)

    def rip(jobs, kind="BINARY"):
        def run(round_number):
            out = os.path.join(folder, f"rip-{kind}-{jobs or 'default'}-{round_number}")
            command = ["wine", host, "rip", windows_path(sheets[kind]), "--output-dir",
                       windows_path(out)]
            if jobs:
                command += ["-j", str(jobs)]
            result = timed(command, stdout=subprocess.DEVNULL)
            reference = os.path.join(folder, "rip-BINARY-1-0")
            if os.path.isdir(reference) and out != reference:
                names = mp3_files(reference)
                match, mismatch, errors = filecmp.cmpfiles(reference, out, names, shallow=False)
                if mismatch or errors or mp3_files(out) != names:
                    sys.exit(f"bench-rip: {out} differs from the BINARY rip at -j 1: "
                             f"{mismatch + errors}")
                shutil.rmtree(out)
            return result
        return run

    def lame_sequential(_):
        return timed(["sh", "-c", 'for wav; do lame --quiet -b 128 -m j --noreplaygain '
                      '"$wav" "$wav.mp3" || exit 1; done', "sh", *wavs])

    def lame_parallel(_):
        return timed(["xargs", "-P", str(processors), "-I{}", "lame", "--quiet", "-b", "128",
                      "-m", "j", "--noreplaygain", "{}", "{}.mp3"],
                     input="\n".join(wavs).encode())

    rip(1)(0)  # the reference rip, and Wine and the files warmed up
    default = f"rip (default: -j {processors})"
    # The image rips stand together, so that in either order each meets the
    # machine as the BINARY rip beside it does.
    runs = [(default, rip(None)), ("rip FLAC image", rip(None, "FLAC")),
            ("rip WavPack image", rip(None, "WavPack"))]
    if not options.images_only:
        runs = [("rip -j 1", rip(1))] + runs + [
            ("lame", lame_sequential), (f"lame parallel (-P {processors})", lame_parallel)]
    results = {name: [] for name, _ in runs}
    for round_number in range(1, options.rounds + 1):
        order = runs if round_number % 2 else list(reversed(runs))
        for name, run in order:
            wall, cpu = run(round_number)
            results[name].append((wall, cpu))
            print(f"  round {round_number}: {name:28s} {wall:7.2f} s wall, {cpu:7.2f} s CPU",
                  flush=True)

    audio = options.minutes * 60
    base = "lame" if "lame" in results else default
    base_wall = statistics.median(w for w, _ in results[base])
    # The CPU time is that of the processes waited for: Wine's worker
    # processes are not (Wine starts them), so the parallel rips show none.
    print(f"| what | wall time (median) | CPU time | x real time | wall time / {base}'s |")
    print("|---|---|---|---|---|")
    for name, _ in runs:
        wall = statistics.median(w for w, _ in results[name])
        cpu = ("n/a" if name != "rip -j 1" and name.startswith("rip") else
               f"{statistics.median(c for _, c in results[name]):.2f} s")
        print(f"| {name} | {wall:.2f} s | {cpu} | {audio / wall:.1f} | {wall / base_wall:.3f} |")
    binary = [w for w, _ in results[default]]
    for kind in ("FLAC", "WavPack"):
        image_walls = [w for w, _ in results[f"rip {kind} image"]]
        ratios = [i / b for i, b in zip(image_walls, binary)]
        print(f"{kind} image / BINARY image at the default -j: "
              f"{statistics.median(image_walls) / statistics.median(binary):.3f} of the medians "
              f"(rounds {', '.join(f'{r:.3f}' for r in ratios)}; target at most 1.1)")
    print(f"load average {os.getloadavg()[0]:.1f} at the end; every rip byte-identical to "
          "the BINARY image's at -j 1")
    shutil.rmtree(folder)


def mp3_files(folder):
    """The tracks a rip wrote (its log beside them tells times, which differ)."""
    return sorted(name for name in os.listdir(folder) if name.endswith(".mp3"))


def image_file(sheet):
    """The file a sheet of cd_image names."""
    with open(sheet) as cue:
        return next(line.split('"')[1] for line in cue if line.startswith("FILE"))


if __name__ == "__main__":
    main()
