#!/usr/bin/env python3
"""The host's own MP3 files as players read them, through the real encoder
library: their ID3v2 tags read back by Debian's mutagen (a reader that is not
the writer), decoded by Debian's mpg123 and ffmpeg, judged by mp3val.

    host_mp3_test.py --host vantrel-host.exe --wine-run WINE_RUN --scratch FOLDER

A WAV of a length that is no multiple of a frame's 1152 samples, encoded:
with the ID3v2 tag and the Info frame (the default) both decoders give back
exactly its samples, and the file after them is, byte for byte, what `--tags
id3v1` writes (the plug-in's file alone, which has no Info frame). A disc of
three tracks ripped by two workers: each track decodes to its own length. A
sheet in Japanese with a title of 60 characters, one of 10,000 and a disc
number that is no number: the texts read back exactly, the ID3v1 tag is the
plug-in's, the bad number a warning and no broken file. The cover: beside the
sheet, named by --cover, kept by a FLAC or WavPack image, left out by
--no-cover; a text file named cover.jpg
and a picture of 100 MB a warning, and the files whole without a cover.
ReplayGain on real music (Debian's asc-music): track and album gain within
0.1 dB of ffmpeg's ebur128 filter on the same PCM, by one process and by
workers alike.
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

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "support"))
from cd_wav import write_wav  # noqa: E402
from wine_paths import windows_path  # noqa: E402

SAMPLES = 145_777
TRACK_SECTORS = (151, 97, 203)  # 588 samples a sector: none a multiple of 1152


def tone(samples, start=0):
    return b"".join(struct.pack("<hh", int(9000 * math.sin((start + i) * 0.0627)),
                                int(7000 * math.sin((start + i) * 0.0941)))
                    for i in range(samples))


def run(command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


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


def id3v2_bytes(data):
    """The length of the ID3v2 tag at the start (0 without one)."""
    if data[:3] != b"ID3":
        return 0
    size = 0
    for byte in data[6:10]:
        size = size << 7 | byte
    return 10 + size + (10 if data[5] & 0x10 else 0)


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
    tag = id3v2_bytes(gapless)
    if tag == 0 or gapless[tag + 417:] != plain:
        faults.append(f"the default file is not an ID3v2 tag, an Info frame and then the "
                      f"plug-in's file ({len(gapless)} and {len(plain)} bytes, tag {tag})")
    if gapless[tag + 36:tag + 40] != b"Info" or b"Info" in plain[:417] or plain[:3] == b"ID3":
        faults.append("the Info frame is not where it belongs, or --tags id3v1 has one or a tag")
    # LAME's extension names the encoder: the LAME that BLADEENC.DLL is built on.
    encoder = gapless[tag + 156:tag + 165]
    if encoder != b"LAME3.100":
        faults.append(f"the Info frame names the encoder {encoder!r}, not b'LAME3.100'")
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
    for part in (f"Info frame:   Info header at byte {tag}", "Gapless:      delay 576, padding",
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
            tag = id3v2_bytes(data)
            if (data[tag + 36:tag + 40] == b"Info") != (tags == "id3v2"):
                faults.append(f"{path}: an Info frame {'missing' if tags == 'id3v2' else 'there'}")
            if tags == "id3v2" and decoded_samples(path) != (sectors * 588,) * 2:
                faults.append(f"{path}: decodes to {decoded_samples(path)} samples, "
                              f"not {sectors * 588}")


SIXTY = "A title of sixty characters, longer than ID3v1's thirty: 123"
TEN_THOUSAND = "Long " * 2000


def ripped_tags(path):
    from mutagen.id3 import ID3
    tag = ID3(path)
    return tag.version, {key: str(frame) for key, frame in tag.items()}


def check_texts(args, faults):
    """The sheet's texts in the tags, read back by mutagen."""
    disc = os.path.join(args.scratch, "texts")
    os.makedirs(disc)
    open(os.path.join(disc, "disc.bin"), "wb").write(tone(3 * 40 * 588))
    sheet = ("\ufeffREM DATE 1998-04-01\nREM DISCNUMBER 2\nREM TOTALDISCS 3\n"
             "REM COMMENT \"Live\"\nPERFORMER \"各種アーティスト\"\nTITLE \"日本語のアルバム\"\n"
             "FILE \"disc.bin\" BINARY\n"
             "  TRACK 01 AUDIO\n    TITLE \"日本語のタイトル\"\n    PERFORMER \"山田 太郎\"\n"
             "    ISRC JPAB09800001\n    INDEX 01 00:00:00\n"
             f"  TRACK 02 AUDIO\n    TITLE \"{SIXTY}\"\n    INDEX 01 00:00:40\n"
             f"  TRACK 03 AUDIO\n    TITLE \"{TEN_THOUSAND}\"\n    INDEX 01 00:01:05\n")
    open(os.path.join(disc, "disc.cue"), "w", encoding="utf-8").write(sheet)
    expected = {
        1: {"TIT2": "日本語のタイトル", "TPE1": "山田 太郎", "TPE2": "各種アーティスト",
            "TSRC": "JPAB09800001"},
        2: {"TIT2": SIXTY, "TPE1": "各種アーティスト"},
        3: {"TIT2": TEN_THOUSAND, "TPE1": "各種アーティスト"},
    }
    disc_wide = {"TALB": "日本語のアルバム", "TDRC": "1998-04-01", "TPOS": "2/3",
                 "COMM::eng": "Live"}
    cue = windows_path(os.path.join(disc, "disc.cue"))
    for tags in ("id3v2", "id3v1"):
        result = host(args, "rip", cue, "-j", "2", "--tags", tags, "--output-dir", "texts-" + tags,
                      "--name", "%track%")
        if result.returncode != 0:
            faults.append(f"rip of the texts, --tags {tags}: exit {result.returncode}: "
                          f"{result.stderr}")
            return
    for number, wanted in expected.items():
        path = os.path.join(args.scratch, "texts-id3v2", f"{number:02d}.mp3")
        version, read = ripped_tags(path)
        read = {key: value for key, value in read.items() if not key.startswith("TXXX:")}
        wanted = {**wanted, **disc_wide, "TRCK": f"{number}/3"}
        if version != (2, 4, 0) or read != wanted:
            faults.append(f"track {number}: ID3v{version} {read!r:.400}, not {wanted!r:.400}")
        plain = open(os.path.join(args.scratch, "texts-id3v1", f"{number:02d}.mp3"), "rb").read()
        data = open(path, "rb").read()
        if not data.endswith(plain[id3v2_bytes(plain):]) or data[-128:] != plain[-128:]:
            faults.append(f"track {number}: the plug-in's frames and ID3v1 tag are not "
                          f"those of --tags id3v1")

    # A disc number that is no number: a warning, the tags without it.
    with open(os.path.join(disc, "disc.cue"), "w", encoding="utf-8") as out:
        out.write(sheet.replace("REM DISCNUMBER 2", "REM DISCNUMBER x"))
    result = host(args, "rip", cue, "--track", "2", "--output-dir", "texts-x", "--name", "%track%")
    path = os.path.join(args.scratch, "texts-x", "02.mp3")
    if (result.returncode != 0 or "the disc number \"x\" is no number" not in result.stderr
            or "TPOS" in ripped_tags(path)[1]):
        faults.append(f"DISCNUMBER x: exit {result.returncode}, {result.stderr!r}")
    elif "Problem:      none" not in host(args, "inspect", windows_path(path)).stdout:
        faults.append("DISCNUMBER x: inspect finds a problem in the file")


JPEG = b"\xff\xd8\xff\xe0" + bytes(range(256)) * 40 + b"\xff\xd9"
PNG = b"\x89PNG\r\n\x1a\n" + bytes(range(255, -1, -1)) * 30


def covers(path):
    from mutagen.id3 import ID3
    return [(frame.type, frame.mime, frame.data) for frame in ID3(path).getall("APIC")]


def check_covers(args, faults):
    """The picture beside the sheet, or --cover's, as the front cover; bad
    pictures a warning and the files whole."""
    disc = os.path.join(args.scratch, "covers")
    os.makedirs(disc)
    open(os.path.join(disc, "disc.bin"), "wb").write(tone(2 * 30 * 588))
    open(os.path.join(disc, "disc.cue"), "w").write(
        "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
        "  TRACK 02 AUDIO\n    INDEX 01 00:00:30\n")
    cue = windows_path(os.path.join(disc, "disc.cue"))
    open(os.path.join(disc, "folder.png"), "wb").write(PNG)
    open(os.path.join(args.scratch, "other.jpg"), "wb").write(JPEG)
    with open(os.path.join(args.scratch, "huge.jpg"), "wb") as huge:  # sparse: 100 MB
        huge.write(JPEG[:4])
        huge.truncate(100 * 1024 * 1024)
    text = os.path.join(args.scratch, "cover.jpg")
    open(text, "w").write("not a picture\n")
    cases = [  # (options, cover expected, warning expected)
        ([], ("image/png", PNG), None),
        (["--cover", "other.jpg"], ("image/jpeg", JPEG), None),
        (["--no-cover"], None, None),
        (["--cover", "cover.jpg"], None, "is neither a JPEG nor a PNG picture"),
        (["--cover", "huge.jpg"], None, "is 100 MB, more than the 16 MB a tag takes"),
    ]
    for number, (options, expected, warning) in enumerate(cases):
        out = f"covers-{number}"
        result = host(args, "rip", cue, "-j", "2", "--output-dir", out, "--name", "%track%",
                      *options)
        said = warning is None or (warning in result.stderr
                                   and result.stderr.count(warning) == 1)
        if result.returncode != 0 or not said:
            faults.append(f"rip {options}: exit {result.returncode}, {result.stderr!r}")
            continue
        for track in ("01", "02"):
            path = os.path.join(args.scratch, out, track + ".mp3")
            got = covers(path)
            wanted = [] if expected is None else [(3, expected[0], expected[1])]
            if got != wanted:
                faults.append(f"rip {options}, track {track}: covers "
                              f"{[(t, m, len(d)) for t, m, d in got]}")
            if "Problem:      none" not in host(args, "inspect", windows_path(path)).stdout:
                faults.append(f"rip {options}, track {track}: inspect finds a problem")
    # The image's own: a FLAC PICTURE block of the front cover, a WavPack
    # "Cover Art (Front)" item; a picture beside the sheet comes first.
    images = os.path.join(args.scratch, "images")
    os.makedirs(images)
    write_wav(os.path.join(images, "disc.wav"), tone(2 * 30 * 588))
    open(os.path.join(images, "front.png"), "wb").write(PNG)
    open(os.path.join(images, "front.jpg"), "wb").write(JPEG)
    run(["flac", "-s", "-f", "--picture=3|image/png||1x1x24|" + os.path.join(images, "front.png"),
         os.path.join(images, "disc.wav"), "-o", os.path.join(images, "disc.flac")])
    run(["wavpack", "-q", "-y", "--write-binary-tag", "Cover Art (Front)=@" +
         os.path.join(images, "front.jpg"), os.path.join(images, "disc.wav"), "-o",
         os.path.join(images, "disc.wv")])
    for name, expected in (("disc.flac", ("image/png", PNG)), ("disc.wv", ("image/jpeg", JPEG))):
        for beside in (False, True):
            folder = os.path.join(images, name.replace(".", "-") + ("-beside" if beside else ""))
            os.makedirs(folder)
            shutil.copy(os.path.join(images, name), folder)
            open(os.path.join(folder, "disc.cue"), "w").write(
                f"FILE \"{name}\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                "  TRACK 02 AUDIO\n    INDEX 01 00:00:30\n")
            if beside:
                open(os.path.join(folder, "cover.jpg"), "wb").write(JPEG[:-2] + b"\x00\xff\xd9")
            out = os.path.basename(folder)
            result = host(args, "rip", windows_path(os.path.join(folder, "disc.cue")), "-j", "2",
                          "--output-dir", out, "--name", "%track%")
            wanted = ("image/jpeg", JPEG[:-2] + b"\x00\xff\xd9") if beside else expected
            got = [covers(os.path.join(args.scratch, out, t + ".mp3")) for t in ("01", "02")]
            if result.returncode != 0 or got != [[(3, wanted[0], wanted[1])]] * 2:
                faults.append(f"{out}: exit {result.returncode}, {result.stderr!r}, covers "
                              f"{[[(t, m, len(d)) for t, m, d in c] for c in got]}")

    result = host(args, "encode", "odd.wav", "covered.mp3", "--cover", "other.jpg")
    if result.returncode != 0 or covers(os.path.join(args.scratch, "covered.mp3")) != [
            (3, "image/jpeg", JPEG)]:
        faults.append(f"encode --cover: exit {result.returncode}, {result.stderr!r}")


MUSIC = "/usr/share/games/asc/music/frontiers.mp3"  # Debian's asc-music


def r128_integrated(pcm_path):
    """ffmpeg's ebur128 filter's integrated loudness of 16-bit stereo PCM, in LUFS."""
    printed = subprocess.run(
        ["ffmpeg", "-nostats", "-f", "s16le", "-ar", "44100", "-ac", "2", "-i", pcm_path, "-af",
         "ebur128=metadata=1,ametadata=print:key=lavfi.r128.I", "-f", "null", "-"],
        capture_output=True, text=True).stderr
    return float(re.findall(r"lavfi\.r128\.I=(-?[0-9.]+)", printed)[-1])


def sample_peak(pcm):
    samples = struct.unpack(f"<{len(pcm) // 2}h", pcm)
    return max(abs(min(samples)), max(samples)) / 32768


def replaygain(path):
    from mutagen.id3 import ID3
    return {frame.desc: frame.text[0] for frame in ID3(path).getall("TXXX")}


def check_replaygain(args, faults):
    """Real music ripped by one process and by workers: track and album gain
    within 0.1 dB of ffmpeg's measurement of the same PCM, the peaks the
    PCM's, the album values the same in every track."""
    disc = os.path.join(args.scratch, "music")
    os.makedirs(disc)
    pcm = subprocess.run(["mpg123", "-q", "-s", MUSIC], capture_output=True, check=True).stdout
    sectors = (75 * 20, 75 * 35, 75 * 25)
    pcm = pcm[:sum(sectors) * 2352]
    open(os.path.join(disc, "disc.bin"), "wb").write(pcm)
    sheet, start, tracks = "FILE \"disc.bin\" BINARY\n", 0, []
    for number, length in enumerate(sectors, 1):
        sheet += (f"  TRACK {number:02d} AUDIO\n"
                  f"    INDEX 01 {start // 4500:02d}:{start // 75 % 60:02d}:{start % 75:02d}\n")
        track = pcm[start * 2352:(start + length) * 2352]
        raw = os.path.join(disc, f"{number}.raw")
        open(raw, "wb").write(track)
        tracks.append((r128_integrated(raw), sample_peak(track)))
        start += length
    open(os.path.join(disc, "disc.cue"), "w").write(sheet)
    album = (r128_integrated(os.path.join(disc, "disc.bin")), max(p for _, p in tracks))
    cue = windows_path(os.path.join(disc, "disc.cue"))
    seen = {}
    for jobs in ("1", "2"):
        out = "music-j" + jobs
        result = host(args, "rip", cue, "-j", jobs, "--output-dir", out, "--name", "%track%")
        if result.returncode != 0 or result.stderr:
            faults.append(f"rip -j {jobs} of the music: exit {result.returncode}, {result.stderr!r}")
            continue
        for number, (lufs, peak) in enumerate(tracks, 1):
            got = replaygain(os.path.join(args.scratch, out, f"{number:02d}.mp3"))
            seen.setdefault(number, []).append(got)
            try:
                track_gain = float(got["REPLAYGAIN_TRACK_GAIN"].removesuffix(" dB"))
                album_gain = float(got["REPLAYGAIN_ALBUM_GAIN"].removesuffix(" dB"))
                track_peak = float(got["REPLAYGAIN_TRACK_PEAK"])
                album_peak = float(got["REPLAYGAIN_ALBUM_PEAK"])
            except (KeyError, ValueError):
                faults.append(f"-j {jobs}, track {number}: ReplayGain frames {got!r}")
                continue
            if abs(track_gain - (-18 - lufs)) > 0.1 or abs(album_gain - (-18 - album[0])) > 0.1:
                faults.append(f"-j {jobs}, track {number}: gains {track_gain}, {album_gain}; "
                              f"ffmpeg measures {lufs} LUFS, the album {album[0]} LUFS")
            if abs(track_peak - peak) > 1e-5 or abs(album_peak - album[1]) > 1e-5:
                faults.append(f"-j {jobs}, track {number}: peaks {track_peak}, {album_peak}, "
                              f"not {peak}, {album[1]}")
    values = [v for runs in seen.values() for v in runs]
    albums = {(v.get("REPLAYGAIN_ALBUM_GAIN"), v.get("REPLAYGAIN_ALBUM_PEAK")) for v in values}
    if len(albums) != 1 or any(len(set(map(str, runs))) != 1 for runs in seen.values()):
        faults.append(f"the album values differ between tracks or runs: {seen!r}")
    # One track alone says nothing of the album.
    result = host(args, "rip", cue, "--track", "2", "--output-dir", "music-one", "--name", "%track%")
    got = replaygain(os.path.join(args.scratch, "music-one", "02.mp3"))
    if result.returncode != 0 or "REPLAYGAIN_ALBUM_GAIN" in got or "REPLAYGAIN_TRACK_GAIN" not in got:
        faults.append(f"rip --track 2: exit {result.returncode}, {got!r}")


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
    check_texts(args, faults)
    check_covers(args, faults)
    check_replaygain(args, faults)
    wrong = host(args, "encode", "odd.wav", "x.mp3", "--tags", "id3v3")
    if wrong.returncode != 2 or "--tags takes id3v1 or id3v2, not id3v3" not in wrong.stderr:
        faults.append(f"--tags id3v3: exit {wrong.returncode}, {wrong.stderr!r}")
    for fault in faults:
        print("FAULT:", fault)
    print(f"the host's MP3 files decoded and judged, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
