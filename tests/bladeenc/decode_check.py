#!/usr/bin/env python3
"""End to end: MP3s written by Vantrel.dll with the real BLADEENC.DLL, decoded
by Debian's mpg123 and compared with what went in.

Runs plugin_end_to_end_test.exe under Wine (which checks every frame header
and the tag, and keeps its files with a manifest), then decodes each file
outside Wine and checks: the channel count; the length (the input plus
LAME's 576-sample delay and mpg123's 529, padded to whole frames); that each
channel carries its own tone, at its frequency and amplitude, and not the
other's; a signal-to-noise ratio that fits the bitrate; that silence stays
silence. A mono format must give the plug-in's mix, (left + right) / 2.
"""
import argparse
import math
import os
import shutil
import subprocess
import sys
import tempfile
import wave
from array import array

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from wine_paths import windows_path  # noqa: E402

SAMPLE_RATE = 44100
FRAME = 1152
DELAY = 576 + 529  # LAME's encoder delay plus mpg123's decoder delay
EDGE = 2048  # samples left out of the comparison at both ends

# Least signal-to-noise ratio (dB) for these pure tones, by bitrate. LAME
# quantises tones coarsely below 256 kbit/s (about 26 dB up to 128, 30 dB at
# 192, near 80 dB at 320, the same as Debian's lame command gives).
def least_snr_db(bitrate):
    if bitrate < 160:
        return 22.0
    if bitrate < 256:
        return 27.0
    return 60.0


def expected_tone(tone, count):
    frequency, amplitude = tone
    step = 2 * math.pi * frequency / SAMPLE_RATE
    return [amplitude * 32767.0 * math.sin(step * n) for n in range(count)]


def amplitude_at(samples, frequency):
    """Amplitude (in sample units) of the component at frequency."""
    step = 2 * math.pi * frequency / SAMPLE_RATE
    re = sum(value * math.cos(step * n) for n, value in enumerate(samples))
    im = sum(value * math.sin(step * n) for n, value in enumerate(samples))
    return 2 * math.hypot(re, im) / len(samples)


def snr_db(decoded, expected):
    signal = sum(value * value for value in expected)
    noise = sum((d - e) ** 2 for d, e in zip(decoded, expected))
    if noise == 0:
        return math.inf
    return 10 * math.log10(signal / noise)


def decode(mp3_path, work):
    wav_path = os.path.join(work, os.path.basename(mp3_path) + ".wav")
    result = subprocess.run(["mpg123", "-q", "-w", wav_path, mp3_path],
                            capture_output=True, text=True)
    if result.returncode != 0 or result.stderr.strip():
        raise AssertionError(f"mpg123 complained (exit {result.returncode}): "
                             f"{result.stderr.strip()}")
    if not os.path.exists(wav_path):
        return None  # mpg123 writes no WAV when nothing decodes to audio
    with wave.open(wav_path) as decoded:
        channels = decoded.getnchannels()
        rate = decoded.getframerate()
        pcm = array("h", decoded.readframes(decoded.getnframes()))
    if sys.byteorder != "little":
        pcm.byteswap()
    return channels, rate, [pcm[c::channels] for c in range(channels)]


def check_case(case, folder, work):
    """Returns (failures, summary) for one file of the manifest."""
    failures = []
    count = case["frames"]
    result = decode(os.path.join(folder, case["file"]), work)
    if result is None:
        if count > 0:
            return [f"nothing decoded from {count} frames"], ""
        return [], "no audio"
    channels, rate, decoded = result
    if channels != case["channels"]:
        return [f"{channels} channels decoded, {case['channels']} expected"], ""
    if rate != SAMPLE_RATE:
        return [f"decoded at {rate} Hz"], ""

    length = len(decoded[0])
    if count == 0:
        if length > 2 * FRAME:
            failures.append(f"{length} samples decoded from a stream given none")
    elif not count + DELAY <= length <= count + DELAY + 2 * FRAME:
        failures.append(f"{length} samples per channel decoded for {count} written "
                        f"(expected {count + DELAY} to {count + DELAY + 2 * FRAME})")
    if length % FRAME != 0:
        failures.append(f"{length} samples is no whole number of frames")

    tones = [case["left"], case["right"]]
    silent = all(amplitude == 0 for _, amplitude in tones)
    summary = [f"{length} samples"]
    if silent or count == 0:
        loudest = max((abs(value) for channel in decoded for value in channel), default=0)
        if loudest > 0:
            failures.append(f"silence came back with samples up to {loudest}")
        summary.append(f"peak {loudest}")
        return failures, ", ".join(summary)

    lo, hi = EDGE, count - EDGE
    left = expected_tone(tones[0], count)
    right = expected_tone(tones[1], count)
    if channels == 2:
        wanted = [(left, tones[0], tones[1]), (right, tones[1], tones[0])]
    else:
        # The plug-in mixes before encoding: floor((L + R) / 2) of the
        # 16-bit samples, within half a unit of this.
        mix = [(l + r) / 2 for l, r in zip(left, right)]
        wanted = [(mix, None, None)]

    least = least_snr_db(case["bitrate"])
    for index, (expected, own, other) in enumerate(wanted):
        name = ("left", "right")[index] if channels == 2 else "mono"
        got = decoded[index][DELAY + lo:DELAY + hi]
        ratio = snr_db(got, expected[lo:hi])
        summary.append(f"{name} SNR {ratio:.1f} dB")
        if ratio < least:
            failures.append(f"{name}: SNR {ratio:.1f} dB, at least {least} dB expected at "
                            f"{case['bitrate']} kbit/s")
        if own is None:
            continue
        own_amplitude = amplitude_at(got, own[0]) / 32767.0
        if abs(own_amplitude - own[1]) > 0.08 * own[1]:
            failures.append(f"{name}: {own[0]:g} Hz at amplitude {own_amplitude:.3f}, "
                            f"{own[1]} expected")
        if other[0] != own[0]:
            leak = amplitude_at(got, other[0]) / 32767.0
            if leak > 0.01 * other[1]:
                failures.append(f"{name}: the other channel's {other[0]:g} Hz leaks in at "
                                f"amplitude {leak:.4f}")
    return failures, ", ".join(summary)


def read_manifest(folder):
    cases = []
    with open(os.path.join(folder, "manifest.txt")) as manifest:
        for line in manifest:
            name, file, channels, frames, fl, al, fr, ar, bitrate = line.split()
            cases.append({"name": name, "file": file, "channels": int(channels),
                          "frames": int(frames), "left": (float(fl), float(al)),
                          "right": (float(fr), float(ar)), "bitrate": int(bitrate)})
    return cases


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--wine-run", required=True)
    parser.add_argument("--program", required=True, help="plugin_end_to_end_test.exe")
    parser.add_argument("--keep", action="store_true", help="keep the MP3s and WAVs")
    options = parser.parse_args()

    work = tempfile.mkdtemp(prefix="vantrel-e2e-", dir=os.path.dirname(options.program))
    environment = dict(os.environ, VANTREL_E2E_OUTPUT=windows_path(work))
    written = subprocess.run([options.wine_run, options.program, "--gtest_brief=1"],
                             env=environment, capture_output=True, text=True)
    sys.stdout.write(written.stdout)
    sys.stderr.write(written.stderr)
    if written.returncode != 0:
        print(f"decode_check: {os.path.basename(options.program)} failed "
              f"(exit {written.returncode}); files kept in {work}")
        return 1

    failed = 0
    cases = read_manifest(work)
    if not cases:
        print("decode_check: the manifest lists no files")
        return 1
    for case in cases:
        try:
            failures, summary = check_case(case, work, work)
        except AssertionError as error:
            failures, summary = [str(error)], ""
        status = "ok" if not failures else "FAILED"
        print(f"{case['name']:28} {status:6} {summary}")
        for failure in failures:
            print(f"    {failure}")
        failed += bool(failures)

    if failed or options.keep:
        print(f"decode_check: files kept in {work}")
    else:
        shutil.rmtree(work)
    print(f"decode_check: {len(cases) - failed} of {len(cases)} files decoded as expected")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
