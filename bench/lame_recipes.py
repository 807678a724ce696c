#!/usr/bin/env python3
"""Measures build-lame's recipes against each other (see scripts/bench-lame).

Every recipe's BLADEENC.DLL is loaded into one process (recipe_bench.exe)
and fed the same blocks in turn, so all meet the same machine; the ratio of
each to the baseline recipe is the figure that counts. Each recipe's output
is then decoded with mpg123 and compared with its source: the decoded length
and the signal-to-noise ratio, on real music (the recordings of Debian's
asc-music, or WAV files given with --music) and on test tones. Other
BLADEENC.DLLs (an earlier release's, say) join with --library NAME=DLL.

Debian's lame program gets the same music (lame -b 128 -m j --noreplaygain
-t: no ReplayGain pass, which the plug-in does not make either, and no
Xing/Info frame, which the library does not write): its SNR beside the
recipes', and whether its frames are byte for byte the default recipe's.
"""
import argparse
import audioop
import math
import os
import subprocess
import sys
from array import array

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
from cd_pcm import decode_mp3, music_files, read_wav, write_wav  # noqa: E402
from wine_paths import windows_path  # noqa: E402

BASELINE = "o2-ieee754-hack"  # the recipe BLADEENC.DLL was built with before
DELAY = 576 + 529  # LAME's encoder delay plus mpg123's decoder delay, in frames


def make_music(work, sources):
    pcm = b"".join(read_wav(source, "bench-lame") if source.endswith(".wav") else
                   decode_mp3(source) for source in sources or music_files())
    path = os.path.join(work, "lame_recipes_music.wav")
    write_wav(path, pcm)
    return path, pcm


def make_tones(work, seconds=60):
    """440 Hz left, 660 Hz right, then a sweep from 50 Hz to 15 kHz in both."""
    samples = array("h")
    count = int(seconds * 44100)
    half = count // 2
    phase = 0.0
    for n in range(count):
        if n < half:
            left = math.sin(2 * math.pi * 440 * n / 44100)
            right = math.sin(2 * math.pi * 660 * n / 44100)
        else:
            t = (n - half) / (count - half)
            phase += 2 * math.pi * 50 * math.pow(300, t) / 44100
            left = right = math.sin(phase)
        samples.append(int(16000 * left))
        samples.append(int(16000 * right))
    if sys.byteorder != "little":
        samples.byteswap()
    pcm = samples.tobytes()
    path = os.path.join(work, "lame_recipes_tones.wav")
    write_wav(path, pcm)
    return path, pcm


def judge(mp3, source_pcm):
    """(decoded length in frames, SNR in dB against the source)."""
    decoded = decode_mp3(mp3)
    if sys.byteorder != "little":
        sys.exit("bench-lame: the SNR is computed on little-endian samples")
    aligned = decoded[DELAY * 4:DELAY * 4 + len(source_pcm)]
    source = source_pcm[:len(aligned)]
    wide_source = audioop.lin2lin(source, 2, 4)
    noise = audioop.add(audioop.lin2lin(aligned, 2, 4), audioop.mul(wide_source, 4, -1), 4)
    signal_rms, noise_rms = audioop.rms(wide_source, 4), audioop.rms(noise, 4)
    snr = math.inf if noise_rms == 0 else 20 * math.log10(signal_rms / noise_rms)
    return len(decoded) // 4, snr


def library_path(build, name, extra):
    if name in extra:
        return extra[name]
    # The default recipe's library is the one the build ships.
    if name == "default":
        return os.path.join(build, "bin", "BLADEENC.DLL")
    return os.path.join(build, "lame-recipes", name, "BLADEENC.DLL")


def run_lame(wav, mp3):
    subprocess.run(["lame", "--quiet", "-b", "128", "-m", "j", "--noreplaygain", "-t", wav, mp3],
                   check=True)


def run_bench(build, recipes, extra, wav, rounds):
    prefix = os.path.join(build, "bench", "lame_recipes")
    libraries = [windows_path(library_path(build, name, extra)) for name in recipes]
    out = subprocess.run([os.path.join(build, "wine-run"),
                          os.path.join(build, "bench", "recipe_bench.exe"),
                          windows_path(wav), windows_path(prefix), str(rounds), *libraries],
                         check=True, capture_output=True, text=True).stdout
    seconds = {name: [] for name in recipes}
    for line in out.splitlines():
        words = line.split()
        if len(words) == 5 and words[0] == "round" and words[2] == "library":
            seconds[recipes[int(words[3])]].append(float(words[4]))
    if any(len(times) != rounds for times in seconds.values()):
        sys.exit("bench-lame: recipe_bench did not time every round:\n" + out)
    outputs = {name: f"{prefix}.{i}.mp3" for i, name in enumerate(recipes)}
    return seconds, outputs


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--music", nargs="*", default=[], help="MP3 or WAV files instead of "
                        "the asc-music recordings")
    parser.add_argument("--recipes", nargs="*", help="default: every recipe of build-lame")
    parser.add_argument("--library", action="append", default=[], metavar="NAME=DLL",
                        help="another BLADEENC.DLL to measure beside the recipes")
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    options = parser.parse_args()
    extra = dict(option.split("=", 1) for option in options.library)
    build = os.path.abspath(options.build)
    recipes = options.recipes or subprocess.run(
        [os.path.join(ROOT, "scripts", "build-lame"), "--recipes"], check=True,
        capture_output=True, text=True).stdout.split()
    if BASELINE not in recipes:
        recipes.insert(0, BASELINE)
    recipes += [name for name in extra if name not in recipes]
    work = os.path.join(build, "bench")

    music_wav, music_pcm = make_music(work, options.music)
    tones_wav, tones_pcm = make_tones(work)
    minutes = len(music_pcm) / 4 / 44100 / 60
    print(f"== {len(recipes)} recipes side by side, {minutes:.1f} min of music, "
          f"{options.rounds} round(s)", flush=True)
    seconds, outputs = run_bench(build, recipes, extra, music_wav, options.rounds)
    music = {name: judge(outputs[name], music_pcm) for name in recipes}
    music_bytes = {name: open(outputs[name], "rb").read() for name in recipes}
    _, outputs = run_bench(build, recipes, extra, tones_wav, 1)
    tones = {name: judge(outputs[name], tones_pcm) for name in recipes}
    lame_mp3 = os.path.join(work, "lame_recipes_lame.mp3")
    run_lame(music_wav, lame_mp3)
    lame_music = judge(lame_mp3, music_pcm)
    lame_bytes = open(lame_mp3, "rb").read()
    run_lame(tones_wav, lame_mp3)
    lame_tones = judge(lame_mp3, tones_pcm)

    base = sum(seconds[BASELINE])
    print(f"| recipe | seconds a round | x real time | ratio to {BASELINE} | rounds | "
          "music SNR dB | tones SNR dB | decoded length | bytes |")
    print("|---|---|---|---|---|---|---|---|---|")
    for name in recipes:
        total = sum(seconds[name])
        per_round = "/".join(f"{s / b:.3f}" for s, b in zip(seconds[name], seconds[BASELINE]))
        same_length = (music[name][0] == music[BASELINE][0] and
                       tones[name][0] == tones[BASELINE][0])
        same_bytes = music_bytes[name] == music_bytes[BASELINE]
        print(f"| {name} | {total / options.rounds:.2f} | "
              f"{minutes * 60 * options.rounds / total:.1f} | {total / base:.3f} | {per_round} | "
              f"{music[name][1]:.4f} | {tones[name][1]:.4f} | "
              f"{'same' if same_length else 'DIFFERENT'} | "
              f"{'identical' if same_bytes else 'differ'} |", flush=True)
    reference = "default" if "default" in recipes else BASELINE
    same = lame_bytes == music_bytes[reference]
    differing = sum(a != b for a, b in zip(lame_bytes, music_bytes[reference]))
    print(f"| lame program (`-b 128 -m j --noreplaygain -t`) | | | | | {lame_music[1]:.4f} | "
          f"{lame_tones[1]:.4f} | "
          f"{'same' if lame_music[0] == music[BASELINE][0] else 'DIFFERENT'} | "
          f"{'identical' if same else 'differ'} |")
    print(f"lame program against {reference}: music SNR "
          f"{music[reference][1] - lame_music[1]:+.4f} dB, tones "
          f"{tones[reference][1] - lame_tones[1]:+.4f} dB; frames "
          + ("byte-identical" if same else
             f"differ ({len(lame_bytes)} and {len(music_bytes[reference])} bytes, "
             f"{differing} bytes differ in the common length)"))
    for path in [music_wav, tones_wav, lame_mp3, *outputs.values()]:
        os.remove(path)


if __name__ == "__main__":
    main()
