#!/usr/bin/env python3
"""`vantrel-host inspect` on MP3 files that other programs wrote, held against
mp3val's judgement of the same files.

    mp3_corpus_test.py --host vantrel-host.exe --wine-run WINE_RUN --scratch FOLDER

Encodes one tone with Debian's lame (CBR, VBR and ABR with an ID3v2 tag;
MPEG-2, MPEG-2.5, free format), ffmpeg (ID3v2.4, and Layer II) and sox, adds
an APEv2 tag with mutagen, then spoils copies: cut short, junk put in the
middle, before the first frame and after the last. Where mp3val finds a fault,
inspect must name one (at the byte offset where the spoiling was done); where
mp3val finds none, inspect must say "Problem: none". For the files with a
LAME info frame, the length inspect gives is the tone's own.
Prints each fault and exits with 1 if there was one.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import wave

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "support"))
from wine_paths import windows_path  # noqa: E402

SAMPLES = 145_777  # not a multiple of any frame's samples
# mp3val's warnings that are no fault of the file.
NOT_FAULTS = ("No supported tags", "Non-layer-III frame")
# Files that mp3val cannot read at all (it knows no free-format frames).
UNREADABLE_TO_MP3VAL = ("lame-free",)


def write_tone(path):
    frames = bytearray()
    for i in range(SAMPLES):
        left = int(8000 * ((i * 440 * 2 // 44100) % 2 * 2 - 1))
        right = int(6000 * ((i * 660 * 2 // 44100) % 2 * 2 - 1))
        frames += left.to_bytes(2, "little", signed=True) + right.to_bytes(2, "little", signed=True)
    with wave.open(path, "wb") as out:
        out.setnchannels(2)
        out.setsampwidth(2)
        out.setframerate(44100)
        out.writeframes(bytes(frames))


def run(command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def encoded(scratch, wav):
    """Name -> (path, whether its info frame gives the tone's own length)."""
    files = {}

    def lame(name, *options, gapless=True):
        path = os.path.join(scratch, name + ".mp3")
        run(["lame", "--quiet", *options, wav, path])
        files[name] = (path, gapless)

    lame("lame-cbr", "--add-id3v2", "--tt", "A title", "--ta", "An artist", "-b", "128")
    lame("lame-vbr", "--add-id3v2", "--tt", "A title", "-V", "2")
    lame("lame-abr", "--add-id3v2", "--tt", "A title", "--abr", "160")
    lame("lame-mpeg2", "-b", "64", "--resample", "22.05", gapless=False)
    lame("lame-mpeg25", "-b", "32", "--resample", "11.025", gapless=False)
    lame("lame-free", "--freeformat", "-b", "400")
    lame("lame-no-info", "-t", "-b", "192", gapless=False)
    ffmpeg = os.path.join(scratch, "ffmpeg.mp3")
    run(["ffmpeg", "-y", "-i", wav, "-c:a", "libmp3lame", "-b:a", "192k",
         "-metadata", "title=Ein Titel", ffmpeg])
    files["ffmpeg"] = (ffmpeg, True)
    layer2 = os.path.join(scratch, "ffmpeg-layer2.mp3")
    run(["ffmpeg", "-y", "-i", wav, "-c:a", "mp2", "-b:a", "192k", "-f", "mp2", layer2])
    files["ffmpeg-layer2"] = (layer2, False)
    sox = os.path.join(scratch, "sox.mp3")
    run(["sox", wav, sox])
    files["sox"] = (sox, False)
    ape = os.path.join(scratch, "lame-ape.mp3")
    shutil.copy(files["lame-no-info"][0], ape)
    run([sys.executable, "-c",
         "import sys; from mutagen.apev2 import APEv2; t = APEv2(); t['Title'] = 'T'; "
         "t.save(sys.argv[1])", ape])
    files["lame-ape"] = (ape, False)
    return files


def first_frame_after(data, offset):
    """The first frame sync at or after `offset` (a false one in the audio
    bytes would do as well: the junk goes in before it)."""
    return data.index(b"\xff\xfb", offset)


def spoiled(scratch, files):
    """Name -> (path, the byte offset inspect must name; None for a file cut
    short, whose last frame inspect must name as reaching its end)."""
    out = {}

    def write(name, data, offset):
        path = os.path.join(scratch, name + ".mp3")
        with open(path, "wb") as f:
            f.write(data)
        out[name] = (path, offset)

    for source in ("lame-cbr", "lame-vbr", "sox"):
        data = open(files[source][0], "rb").read()
        tag = 128 if data[-128:-125] == b"TAG" else 0
        audio_end = len(data) - tag
        # Cut within the last frame, the tag gone too.
        write(source + "-cut", data[:audio_end - 150], None)
        middle = first_frame_after(data, len(data) // 2)
        write(source + "-junk", data[:middle] + b"JUNK" * 30 + data[middle:], middle)
        write(source + "-junk-end", data[:audio_end] + b"trailing" * 5 + data[audio_end:],
              audio_end)
    data = open(files["sox"][0], "rb").read()
    write("sox-junk-start", b"\0" * 300 + data, 0)
    return out


def mp3val_faults(path):
    printed = subprocess.run(["mp3val", path], capture_output=True, text=True).stdout
    return [line for line in printed.splitlines()
            if line.startswith(("WARNING", "ERROR")) and not any(n in line for n in NOT_FAULTS)]


def inspect(args, path):
    result = subprocess.run([args.wine_run, args.host, "inspect", windows_path(path)],
                            capture_output=True, text=True, errors="replace")
    problems = re.findall(r"^Problem: +(.*)$", result.stdout, re.M)
    return result.returncode, problems, result.stdout


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--wine-run", required=True)
    parser.add_argument("--scratch", required=True)
    args = parser.parse_args()
    shutil.rmtree(args.scratch, ignore_errors=True)
    os.makedirs(args.scratch)
    wav = os.path.join(args.scratch, "tone.wav")
    write_tone(wav)
    files = encoded(args.scratch, wav)
    faults = []

    for name, (path, gapless) in sorted(files.items()):
        judged = mp3val_faults(path)
        code, problems, printed = inspect(args, path)
        if judged and name not in UNREADABLE_TO_MP3VAL:
            faults.append(f"{name}: mp3val finds {judged}; the corpus file should be sound")
        if code != 0 or problems != ["none"]:
            faults.append(f"{name}: inspect exits {code}, problems {problems}:\n{printed}")
        if gapless and f"({SAMPLES} samples per channel)" not in printed:
            faults.append(f"{name}: not {SAMPLES} samples long by its info frame:\n{printed}")

    for name, (path, offset) in sorted(spoiled(args.scratch, files).items()):
        judged = mp3val_faults(path)
        code, problems, printed = inspect(args, path)
        if not judged:
            faults.append(f"{name}: mp3val finds no fault in a spoiled file")
        if offset is None:
            size = os.path.getsize(path)
            named = [p for p in problems
                     if (m := re.match(r"frame at byte (\d+) is cut short \((\d+) of", p))
                     and int(m[1]) + int(m[2]) == size]
            where = "a frame cut short at the end"
        else:
            named = [p for p in problems if re.search(f"at byte {offset}( |$)", p)]
            where = f"byte {offset}"
            # mp3val names the same place (so the junk went in between frames).
            if not any(f"(offset {offset:#x})" in line for line in judged):
                faults.append(f"{name}: mp3val names another place than byte {offset}: {judged}")
        if code != 1 or not named:
            faults.append(f"{name}: inspect exits {code} and names nothing at {where} "
                          f"(mp3val: {judged}):\n{printed}")

    for fault in faults:
        print("FAULT:", fault)
    print(f"{len(files)} sound files and their spoiled copies inspected, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
