"""WAV files of CD audio (16-bit stereo at 44100 Hz), as the tests and the
benchmarks write them."""
import wave


def write_wav(path, pcm):
    """`pcm`: the frames as raw little-endian bytes, left sample first."""
    with wave.open(path, "wb") as out:
        out.setnchannels(2)
        out.setsampwidth(2)
        out.setframerate(44100)
        out.writeframes(pcm)
