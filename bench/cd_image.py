"""The benchmarks' CD image: one BINARY file and its cue sheet, made from
real recordings, and the same audio as one FLAC or WavPack file under a
sheet that differs only in its FILE line.

The compressed images are made by Debian's flac and wavpack on the Linux
side (Wine cannot wait for Linux programs), with their default settings:
flac writes a seek table of a point every 10 s.
"""
import os
import subprocess

from cd_pcm import decode_mp3, music_files, read_wav, write_wav

SECTOR = 2352  # bytes of audio per CD sector (588 frames)

# Each kind's file name, and the command that makes it from the raw image
# (16-bit little-endian stereo at 44100 Hz).
COMPRESSED = {
    "flac": ("disc.flac", lambda raw, out: [
        "flac", "--silent", "--force-raw-format", "--endian=little", "--sign=signed",
        "--channels=2", "--bps=16", "--sample-rate=44100", "-o", out, raw]),
    "wavpack": ("disc.wv", lambda raw, out: ["wavpack", "-q", "-y", "--raw-pcm", raw, "-o", out]),
}


def recordings(wavs, program):
    """The source audio: 16-bit stereo PCM at 44100 Hz, from `wavs` or asc-music."""
    if wavs:
        return b"".join(read_wav(path, program) for path in wavs)
    return b"".join(decode_mp3(path) for path in music_files())


class Image:
    """disc.bin and disc.cue in `folder`: `tracks` tracks filling `minutes`,
    of uneven lengths as on a record (in the ratio 2:3:4:5:6, repeated)."""

    def __init__(self, folder, pcm, minutes, tracks):
        self.folder = folder
        self.sectors = int(minutes * 60 * 75)
        size = self.sectors * SECTOR
        self.audio = (pcm * (size // len(pcm) + 1))[:size]
        self.bin = os.path.join(folder, "disc.bin")
        with open(self.bin, "wb") as out:
            out.write(self.audio)
        weights = [2 + i % 5 for i in range(tracks)]
        self.starts, at = [], 0
        for weight in weights:
            self.starts.append(at)
            at += self.sectors * weight // sum(weights)
        self.cue = self._sheet("disc.cue", 'FILE "disc.bin" BINARY')

    def _sheet(self, name, file_line):
        lines = ['TITLE "Benchmark"', 'PERFORMER "asc-music"', file_line]
        for number, start in enumerate(self.starts, 1):
            minute, second, frame = start // 4500, start // 75 % 60, start % 75
            lines += [f"  TRACK {number:02d} AUDIO", f'    TITLE "Track {number}"',
                      f"    INDEX 01 {minute:02d}:{second:02d}:{frame:02d}"]
        path = os.path.join(self.folder, name)
        with open(path, "w", newline="\r\n") as cue:
            cue.write("\n".join(lines) + "\n")
        return path

    def track_wavs(self):
        """One WAV file per track (for programs that take no sheet)."""
        wavs = []
        for number, start in enumerate(self.starts, 1):
            end = self.starts[number] if number < len(self.starts) else self.sectors
            path = os.path.join(self.folder, f"track{number:02d}.wav")
            write_wav(path, self.audio[start * SECTOR:end * SECTOR])
            wavs.append(path)
        return wavs

    def compressed(self, kind):
        """The sheet of the same audio as one file of `kind` (see COMPRESSED),
        named in the sheet as WAVE, as the common rippers write it."""
        name, command = COMPRESSED[kind]
        subprocess.run(command(self.bin, name), cwd=self.folder, check=True)
        return self._sheet(f"disc-{kind}.cue", f'FILE "{name}" WAVE')
