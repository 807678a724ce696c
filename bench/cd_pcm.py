"""The benchmarks' audio: 16-bit stereo PCM at 44100 Hz, as raw bytes, read
from WAV files or decoded from the recordings of Debian's asc-music."""
import os
import subprocess
import sys
import wave

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "support"))
from cd_wav import write_wav  # noqa: E402,F401 (the benchmarks take it from here)

MUSIC_FOLDER = "/usr/share/games/asc/music"


def read_wav(path, program):
    """The PCM of a 16-bit stereo 44100 Hz WAV file; any other ends the program."""
    with wave.open(path) as wav:
        if (wav.getnchannels(), wav.getsampwidth(), wav.getframerate()) != (2, 2, 44100):
            sys.exit(f"{program}: {path} is not 16-bit stereo at 44100 Hz")
        return wav.readframes(wav.getnframes())


def decode_mp3(path):
    """16-bit little-endian stereo at 44100 Hz, as mpg123 decodes it."""
    return subprocess.run(["mpg123", "-q", "-s", "-r", "44100", "-e", "s16", "--stereo", path],
                          check=True, capture_output=True).stdout


def music_files():
    """asc-music's recordings (scripts/setup --bench installs them), in name order."""
    return [os.path.join(MUSIC_FOLDER, name) for name in sorted(os.listdir(MUSIC_FOLDER))]
