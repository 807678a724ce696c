#!/usr/bin/env python3
"""The host's own MP3 files as players read them, through the real encoder
library: decoded by Debian's mpg123 and ffmpeg, judged by mp3val.

    host_mp3_test.py --host vantrel-host.exe --wine-run WINE_RUN --scratch FOLDER

A WAV of a length that is no multiple of a frame's 1152 samples, encoded:
with the Info frame (the default) both decoders give back exactly its
samples, and the file after that frame is, byte for byte, what `--tags
id3v1` writes (the plug-in's file alone, which has no Info frame). A disc of
three tracks ripped by two workers: each track decodes to its own length.
Prints each fault and exits with 1 if there was one.
"""
import argparse
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import wave

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "support"))
from wine_paths import windows_path  # noqa: E402

SAMPLES = 145_777
TRACK_SECTORS = (151, 97, 203)  # 588 samples a sector: none a multiple of 1152


def tone(samples, start=0):
    return b"".join(struct.pack("<hh", int(9000 * math.sin((start + i) * 0.0627)),
                                int(7000 * math.sin((start + i) * 0.0941)))
                    for i in range(samples))


def write_wav(path, pcm):
    with wave.open(path, "wb") as out:
        out.setnchannels(2)
        out.setsampwidth(2)
        out.setframerate(44100)
        out.writeframes(pcm)


def host(args, *arguments):
    return subprocess.run([args.wine_run, args.host, *arguments], capture_output=True, text=True,
                          errors="replace", cwd=args.scratch)


def decoded_samples(path):
    """Samples per channel as mpg123 and as ffmpeg decode the file."""
    mpg123 = subprocess.run(["mpg123", "-q", "-s", path], capture_output=True).stdout
    ffmpeg = subprocess.run(["ffmpeg", "-loglevel", "error", "-i", path, "-f", "s16le", "-"],
                            capture_output=True).stdout
    return len(mpg123) // 4, len(ffmpeg) // 4


def mp3val_faults(path):
    printed = subprocess.run(["mp3val", path], capture_output=True, text=True).stdout
    return [line for line in printed.splitlines()
            if line.startswith(("WARNING", "ERROR")) and "No supported tags" not in line]


def check_encode(args, faults):
    wav = os.path.join(args.scratch, "odd.wav")
    write_wav(wav, tone(SAMPLES))
    result = host(args, "encode", "odd.wav", "gapless.mp3", "--title", "Gapless")
    if result.returncode != 0:
        faults.append(f"encode: exit {result.returncode}: {result.stderr}")
        return
    result = host(args, "encode", "odd.wav", "plain.mp3", "--title", "Gapless", "--tags", "id3v1")
    if result.returncode != 0:
        faults.append(f"encode --tags id3v1: exit {result.returncode}: {result.stderr}")
        return
    gapless = open(os.path.join(args.scratch, "gapless.mp3"), "rb").read()
    plain = open(os.path.join(args.scratch, "plain.mp3"), "rb").read()
    info_bytes = len(gapless) - len(plain)
    if info_bytes != 417 or gapless[info_bytes:] != plain:
        faults.append(f"the default file is not an Info frame and then the plug-in's file "
                      f"({len(gapless)} and {len(plain)} bytes)")
    if gapless[36:40] != b"Info" or b"Info" in plain[:417] or b"Xing" in plain[:417]:
        faults.append("the Info frame is not where it belongs, or --tags id3v1 has one")
    for name, expected in (("gapless.mp3", (SAMPLES, SAMPLES)),):
        got = decoded_samples(os.path.join(args.scratch, name))
        if got != expected:
            faults.append(f"{name}: mpg123 and ffmpeg decode {got} samples, not {SAMPLES}")
    # Without the Info frame the decoders keep the encoder's delay and padding.
    if decoded_samples(os.path.join(args.scratch, "plain.mp3"))[0] == SAMPLES:
        faults.append("plain.mp3 decodes to the track's length without an Info frame")
    judged = mp3val_faults(os.path.join(args.scratch, "gapless.mp3"))
    if judged:
        faults.append(f"gapless.mp3: mp3val finds {judged}")
    shown = host(args, "inspect", "gapless.mp3").stdout
    for part in ("Info frame:   Info header at byte 0", "Gapless:      delay 576, padding",
                 f"({SAMPLES} samples per channel)", "Problem:      none"):
        if part not in shown:
            faults.append(f"inspect gapless.mp3 shows no {part!r}:\n{shown}")


def check_rip(args, faults):
    disc = os.path.join(args.scratch, "disc")
    os.makedirs(disc)
    pcm, sheet, start = b"", "FILE \"disc.bin\" BINARY\n", 0
    for number, sectors in enumerate(TRACK_SECTORS, 1):
        sheet += (f"  TRACK {number:02d} AUDIO\n    TITLE \"Track {number}\"\n"
                  f"    INDEX 01 {start // 4500:02d}:{start // 75 % 60:02d}:{start % 75:02d}\n")
        pcm += tone(sectors * 588, start * 588)
        start += sectors
    open(os.path.join(disc, "disc.bin"), "wb").write(pcm)
    open(os.path.join(disc, "disc.cue"), "w").write(sheet)
    for tags, out in (("id3v2", "ripped"), ("id3v1", "ripped-plain")):
        result = host(args, "rip", windows_path(os.path.join(disc, "disc.cue")), "-j", "2",
                      "--tags", tags, "--output-dir", out)
        if result.returncode != 0:
            faults.append(f"rip --tags {tags}: exit {result.returncode}: {result.stderr}")
            continue
        for number, sectors in enumerate(TRACK_SECTORS, 1):
            path = os.path.join(args.scratch, out, f"{number:02d} - Track {number}.mp3")
            data = open(path, "rb").read()
            if (data[36:40] == b"Info") != (tags == "id3v2"):
                faults.append(f"{path}: an Info frame {'missing' if tags == 'id3v2' else 'there'}")
            if tags == "id3v2" and decoded_samples(path) != (sectors * 588,) * 2:
                faults.append(f"{path}: decodes to {decoded_samples(path)} samples, "
                              f"not {sectors * 588}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--wine-run", required=True)
    parser.add_argument("--scratch", required=True)
    args = parser.parse_args()
    args.host, args.wine_run, args.scratch = map(os.path.abspath,
                                                 (args.host, args.wine_run, args.scratch))
    shutil.rmtree(args.scratch, ignore_errors=True)
    os.makedirs(args.scratch)
    faults = []
    check_encode(args, faults)
    check_rip(args, faults)
    wrong = host(args, "encode", "odd.wav", "x.mp3", "--tags", "id3v3")
    if wrong.returncode != 2 or "--tags takes id3v1 or id3v2, not id3v3" not in wrong.stderr:
        faults.append(f"--tags id3v3: exit {wrong.returncode}, {wrong.stderr!r}")
    for fault in faults:
        print("FAULT:", fault)
    print(f"the host's MP3 files decoded and judged, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
