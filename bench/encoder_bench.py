#!/usr/bin/env python3
"""Runs the encoder benchmark (see scripts/bench-encoder) and prints its figures.

(a)/(b) comes from one process (encode_bench abba). (a) against (c) takes the
medians of interleaved runs, alternating which goes first: (a) timed inside
its process from stream set-up to close, (c) as the whole lame process
(start-up and reading the WAV included, which favours (a) by a few ms).
"""
import argparse
import os
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def run_windows(build, *args):
    program = os.path.join(build, "bench", "encode_bench.exe")
    return subprocess.run([os.path.join(build, "wine-run"), program, *args], check=True,
                          capture_output=True, text=True).stdout


def run_plugin(build, wav, mp3):
    started = time.perf_counter()
    out = run_windows(build, "plugin", wav, mp3)
    process = time.perf_counter() - started
    for line in out.splitlines():
        if line.startswith("setup-to-close-seconds "):
            return float(line.split()[1]), process
    sys.exit("bench-encoder: no timing in encode_bench's output:\n" + out)


def run_lame(wav, mp3):
    started = time.perf_counter()
    # Without the ReplayGain pass (about a third of lame's time at 128 kbit/s),
    # which the plug-in does not make: the same work on both sides.
    subprocess.run(["lame", "--quiet", "-b", "128", "-m", "j", "--noreplaygain", wav, mp3],
                   check=True)
    return time.perf_counter() - started


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--minutes", type=float, default=10.0)
    parser.add_argument("--rounds", type=int, default=3, help="rounds of (a) and (b) fed in turn")
    parser.add_argument("--runs", type=int, default=5, help="interleaved runs of (a) and (c)")
    parser.add_argument("--build", default=os.path.join(ROOT, "build"),
                        help="build folder (default: build/)")
    options = parser.parse_args()
    build = os.path.abspath(options.build)
    work = os.path.join(build, "bench")
    audio_seconds = options.minutes * 60

    print(f"== (a) through Vantrel.dll vs (b) BLADEENC.DLL alone, {options.minutes:g} min")
    sys.stdout.write(run_windows(build, "abba", "--minutes", str(options.minutes),
                                 "--rounds", str(options.rounds)))

    wav = os.path.join(work, "encode_bench.wav")
    run_windows(build, "wav", wav, "--minutes", str(options.minutes))
    a_mp3 = os.path.join(work, "encode_bench_plugin.mp3")
    c_mp3 = os.path.join(work, "encode_bench_lame.mp3")

    print(f"== (a) through Vantrel.dll vs (c) lame -b 128 -m j --noreplaygain, "
          f"{options.runs} interleaved runs")
    a_times, a_process_times, c_times = [], [], []
    for run in range(options.runs):
        for side in ("a", "c") if run % 2 == 0 else ("c", "a"):
            if side == "a":
                seconds, process = run_plugin(build, wav, a_mp3)
                a_times.append(seconds)
                a_process_times.append(process)
                print(f"  a {seconds:8.3f} s  (whole Wine process {process:.3f} s)")
            else:
                seconds = run_lame(wav, c_mp3)
                c_times.append(seconds)
                print(f"  c {seconds:8.3f} s")
            sys.stdout.flush()

    a = statistics.median(a_times)
    a_process = statistics.median(a_process_times)
    c = statistics.median(c_times)
    print(f"a median {a:.3f} s, {audio_seconds / a:.1f}x real time "
          f"(whole process {a_process:.3f} s, {audio_seconds / a_process:.1f}x)")
    print(f"c median {c:.3f} s, {audio_seconds / c:.1f}x real time")
    print(f"ratio a/c {a / c:.3f} (target at most 1.0); "
          f"whole processes {a_process / c:.3f}")
    for path in (wav, a_mp3, c_mp3):
        os.remove(path)


if __name__ == "__main__":
    main()
