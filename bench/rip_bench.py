#!/usr/bin/env python3
"""The rip of a long CD image, against Debian's lame on the same tracks
(see scripts/bench-rip).

The image (one BINARY file and its cue sheet) is made from real recordings:
the music of Debian's asc-music, decoded with mpg123 and laid end to end
until the image is as long as asked, or from WAV files given with --wav.
Each round runs, in turn and in an order that alternates:
  rip -j 1       vantrel-host rip, one track after another
  rip            vantrel-host rip at its default (every processor it may use)
  lame           lame -b 128 -m j --noreplaygain on each track's WAV, one after another
  lame parallel  the same lame runs, as many at once as there are processors
Each is timed as a whole (wall time, and the CPU time of its processes);
the medians over the rounds are compared. Every rip's files must be
byte-identical to the first rip's at -j 1.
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
from cd_pcm import decode_mp3, music_files, read_wav, write_wav  # noqa: E402
from wine_paths import windows_path  # noqa: E402

SECTOR = 2352  # bytes of audio per CD sector (588 frames)


def recordings(wavs):
    """The source audio: 16-bit stereo PCM at 44100 Hz."""
    if wavs:
        return b"".join(read_wav(path, "bench-rip") for path in wavs)
    return b"".join(decode_mp3(path) for path in music_files())


def make_image(folder, pcm, minutes, tracks):
    """disc.bin and disc.cue of `tracks` tracks filling `minutes`, and one WAV per track."""
    sectors = int(minutes * 60 * 75)
    size = sectors * SECTOR
    image = (pcm * (size // len(pcm) + 1))[:size]
    with open(os.path.join(folder, "disc.bin"), "wb") as out:
        out.write(image)
    # Tracks of varied length, as on a record: lengths in the ratio 2:3:4:...
    weights = [2 + i % 5 for i in range(tracks)]
    starts, at = [], 0
    for weight in weights:
        starts.append(at)
        at += sectors * weight // sum(weights)
    lines = ['TITLE "Benchmark"', 'PERFORMER "asc-music"', 'FILE "disc.bin" BINARY']
    wavs = []
    for number, start in enumerate(starts, 1):
        minute, second, frame = start // 4500, start // 75 % 60, start % 75
        lines += [f"  TRACK {number:02d} AUDIO", f'    TITLE "Track {number}"',
                  f"    INDEX 01 {minute:02d}:{second:02d}:{frame:02d}"]
        end = starts[number] if number < len(starts) else sectors
        wav_path = os.path.join(folder, f"track{number:02d}.wav")
        write_wav(wav_path, image[start * SECTOR:end * SECTOR])
        wavs.append(wav_path)
    with open(os.path.join(folder, "disc.cue"), "w", newline="\r\n") as cue:
        cue.write("\n".join(lines) + "\n")
    return wavs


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
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    options = parser.parse_args()
    build = os.path.abspath(options.build)
    folder = os.path.join(build, "bench", "rip")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    processors = len(os.sched_getaffinity(0))
    wavs = make_image(folder, recordings(options.wav), options.minutes, options.tracks)
    host = os.path.join(build, "bin", "vantrel-host.exe")
    cue = windows_path(os.path.join(folder, "disc.cue"))
    print(f"== {options.minutes:g} min in {options.tracks} tracks, {processors} processors, "
          f"{options.rounds} round(s); load average {os.getloadavg()[0]:.1f} at the start",
          flush=True)

    def rip(jobs):
        def run(round_number):
            out = os.path.join(folder, f"rip-{jobs or 'default'}-{round_number}")
            command = ["wine", host, "rip", cue, "--output-dir", windows_path(out)]
            if jobs:
                command += ["-j", str(jobs)]
            result = timed(command, stdout=subprocess.DEVNULL)
            reference = os.path.join(folder, "rip-1-0")
            if os.path.isdir(reference) and out != reference:
                names = sorted(os.listdir(reference))
                match, mismatch, errors = filecmp.cmpfiles(reference, out, names, shallow=False)
                if mismatch or errors or sorted(os.listdir(out)) != names:
                    sys.exit(f"bench-rip: {out} differs from the rip at -j 1: {mismatch + errors}")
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
    runs = [("rip -j 1", rip(1)), (f"rip (default: -j {processors})", rip(None)),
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
    lame = statistics.median(w for w, _ in results["lame"])
    lame_parallel = statistics.median(w for w, _ in results[runs[3][0]])
    # The CPU time is that of the processes waited for: Wine's worker
    # processes are not (Wine starts them), so the parallel rip shows none.
    print("| what | wall time (median) | CPU time | x real time | wall time / lame's | "
          "/ lame parallel's |")
    print("|---|---|---|---|---|---|")
    for index, (name, _) in enumerate(runs):
        wall = statistics.median(w for w, _ in results[name])
        cpu = "n/a" if index == 1 else f"{statistics.median(c for _, c in results[name]):.2f} s"
        print(f"| {name} | {wall:.2f} s | {cpu} | {audio / wall:.1f} | {wall / lame:.3f} | "
              f"{wall / lame_parallel:.3f} |")
    print(f"load average {os.getloadavg()[0]:.1f} at the end; every rip byte-identical to -j 1")
    shutil.rmtree(folder)


if __name__ == "__main__":
    main()
