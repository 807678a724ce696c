#!/usr/bin/env python3
"""Many vantrel-host runs at once on one shared Wine server, as a user
converting a collection runs them: several `rip` commands side by side (each
at its default -j, so each with its pool of workers), over discs of every
layout, through the encoder test double and the real encoder library in
turn, with short `encode` runs beside them. Every run is started from Linux,
as a shell starts it.

It fails when Wine's server ends (crashes) or a run hangs, and when a run
ends otherwise than its disc calls for (a good disc: every track written; a
disc with a track that fails or a refused sheet: exit code 1). A crashed
server leaves its core in its folder when its limit allows one (scripts/
wine-session starts it so); the backtrace is printed where gdb is there.

It runs under the build's prefix and whatever server that prefix has (scripts/
wine-session's); without one it starts a server of its own and ends it.

usage: wine_server_stress.py --build BUILD [--minutes M] [--rips N] [--encodes N]
                             [--seed S]
"""
import argparse
import os
import random
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from wine_paths import windows_path  # noqa: E402

RATE = 44100
FRAME_BYTES = 4
SECTOR_BYTES = 2352
SECTOR_FRAMES = 588

# A run that takes longer than this is taken as hung: the slowest disc here
# takes well under a minute even on a loaded machine.
HANG_SECONDS = 240


def tone(seconds, pitch):
    """Stereo 16-bit samples, a different square wave on each side."""
    frames = int(seconds * RATE)
    period = max(2, RATE // pitch)
    one = b"".join(
        struct.pack("<hh", 6000 if (i % period) < period // 2 else -6000,
                    5000 if (i % (period + 7)) < (period + 7) // 2 else -5000)
        for i in range(period * (period + 7)))
    data = one * (frames * FRAME_BYTES // len(one) + 1)
    return data[:frames * FRAME_BYTES]


def sectors(seconds, pitch):
    """Audio cut to whole CD sectors."""
    data = tone(seconds, pitch)
    return data[:len(data) // SECTOR_BYTES * SECTOR_BYTES]


def write_file(path, data):
    with open(path, "wb") as out:
        out.write(data)


def write_wav(path, samples):
    header = b"RIFF" + struct.pack("<I", 36 + len(samples)) + b"WAVE"
    header += b"fmt " + struct.pack("<IHHIIHH", 16, 1, 2, RATE, RATE * FRAME_BYTES, FRAME_BYTES, 16)
    header += b"data" + struct.pack("<I", len(samples))
    write_file(path, header + samples)


def linked_inputs(folder, count, seconds):
    """COUNT WAV files of a tone in FOLDER, links of one file: inputs for an
    encode run of many files that costs the disk one."""
    source = os.path.join(folder, "source.wav")
    write_wav(source, tone(seconds, 440))
    inputs = []
    for number in range(count):
        inputs.append(os.path.join(folder, "in%02d.wav" % number))
        os.link(source, inputs[-1])
    return inputs


def msf(sector_count):
    return "%02d:%02d:%02d" % (sector_count // (75 * 60), sector_count // 75 % 60, sector_count % 75)


def bin_sheet(image, titles, seconds, data_track=False):
    """A sheet of one BINARY image; the tracks' audio and the sheet's text."""
    lines = ['PERFORMER "Stress Band"', 'TITLE "Stress Disc"', 'FILE "%s" BINARY' % image]
    audio = b""
    start = 0
    number = 1
    if data_track:
        lines += ["  TRACK 01 MODE1/2352", "    INDEX 01 00:00:00"]
        audio += b"\0" * (150 * SECTOR_BYTES)
        start = 150
        number = 2
    for index, title in enumerate(titles):
        lines += ["  TRACK %02d AUDIO" % (number + index), '    TITLE "%s"' % title,
                  "    INDEX 01 " + msf(start)]
        part = sectors(seconds, 220 + 37 * index)
        audio += part
        start += len(part) // SECTOR_BYTES
    return audio, "\r\n".join(lines) + "\r\n"


class Disc:
    """A sheet in its own folder, and how a rip of it must end."""

    def __init__(self, name, sheet, tracks, fails_track=None, refused=False):
        self.name = name
        self.sheet = sheet
        self.tracks = tracks  # the audio tracks it writes when all goes well
        self.fails_track = fails_track  # an output name taken before the rip
        self.refused = refused


def make_discs(root):
    discs = []

    def disc(name, sheet, tracks, image=None, **how):
        """A folder with its sheet (text in CRLF lines, or bytes as they are)
        and the image it names, if any."""
        where = os.path.join(root, name)
        os.makedirs(where)
        if image is not None:
            write_file(os.path.join(where, "disc.bin"), image)
        sheet_path = os.path.join(where, "disc.cue")
        write_file(sheet_path, sheet if isinstance(sheet, bytes) else sheet.encode("utf-8"))
        discs.append(Disc(name, sheet_path, tracks, **how))
        return where

    # One image, four tracks; the same with the name of track 2 taken by
    # someone else's file: that track fails, the others are written.
    audio, text = bin_sheet("disc.bin", ["One", "Two", "Three", "Four"], 6)
    disc("plain", text, 4, audio)
    disc("taken", text, 4, audio, fails_track="02 - Two.mp3")

    # A data track first.
    audio, text = bin_sheet("disc.bin", ["Alpha", "Beta", "Gamma"], 5, data_track=True)
    disc("data", text, 3, audio)

    # A sheet in UTF-16 with its mark, titles beyond ASCII.
    audio, text = bin_sheet("disc.bin", ["Caf\u00e9", "\u00dcber", "\u65e5\u672c"], 4)
    disc("utf16", text.encode("utf-16"), 3, audio)

    # 99 tracks of a second each.
    audio, text = bin_sheet("disc.bin", ["Piece %d" % n for n in range(1, 100)], 1)
    disc("many", text, 99, audio)

    # One WAV file a track.
    lines = ['PERFORMER "Stress Band"', 'TITLE "Files"']
    for number in range(1, 4):
        lines += ['FILE "t%d.wav" WAVE' % number, "  TRACK %02d AUDIO" % number,
                  '    TITLE "Part %d"' % number, "    INDEX 01 00:00:00"]
    where = disc("files", "\r\n".join(lines) + "\r\n", 3)
    for number in range(1, 4):
        write_wav(os.path.join(where, "t%d.wav" % number), sectors(4, 300 + 50 * number))

    # A sheet whose image is not there: refused before any worker starts.
    disc("refused", 'FILE "gone.bin" BINARY\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n', 0,
         refused=True)
    return discs


def install(root, name, host_files, encoder):
    where = os.path.join(root, name)
    os.makedirs(where)
    for path in host_files + [encoder]:
        shutil.copy(path, where)
    return os.path.join(where, "vantrel-host.exe")


class Run:
    def __init__(self, what, command, out_dir, check):
        self.what = what
        self.out_dir = out_dir
        self.check = check
        self.started = time.monotonic()
        self.log = tempfile.TemporaryFile()
        self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=self.log,
                                        stderr=subprocess.STDOUT, start_new_session=True)

    def output(self):
        self.log.seek(0)
        return self.log.read().decode("utf-8", "replace")


def server_name(prefix):
    """The name of the prefix's server folder (Debian's Wine keeps it in a
    temporary folder of its own: only the name is fixed)."""
    status = os.stat(prefix)
    return "server-%x-%x" % (status.st_dev, status.st_ino)


def find_server(name):
    """The running server of the prefix and its folder: the wineserver
    process working in a folder of that name, the first started where there
    are several (a client that cannot connect at once starts a server of its
    own, which finds the first one there and ends); (None, None) when none
    runs."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            folder = os.readlink("/proc/%s/cwd" % entry)
            if (os.path.basename(folder) == name and
                    open("/proc/%s/comm" % entry).read().startswith("wineserver")):
                started = int(open("/proc/%s/stat" % entry).read().rsplit(")", 1)[1].split()[19])
                found.append((started, int(entry), folder))
        except (OSError, ValueError, IndexError):
            continue
    return min(found)[1:] if found else (None, None)


def server_alive(pid):
    """The server process is there and not ended (a zombie)."""
    try:
        with open("/proc/%d/stat" % pid) as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except (OSError, IndexError):
        return False


def processes_where(test):
    """The processes (but this one) with a thread for whose /proc folder
    test(folder) holds, each thread asked: a Wine process of a server that
    has gone may be left with its first thread ended (its own /proc entries
    then unreadable) and another waiting for good, its files held."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == os.getpid():
            continue
        try:
            tasks = os.listdir("/proc/%s/task" % entry)
        except OSError:
            continue
        for task in tasks:
            try:
                if test("/proc/%s/task/%s" % (entry, task)):
                    found.append(int(entry))
                    break
            except OSError:
                continue
    return found


def marked_processes(mark):
    """Our runs' processes, workers included, by the mark in their environment."""
    def marked(folder):
        with open(folder + "/environ", "rb") as environ:
            return mark in environ.read().split(b"\0")
    return processes_where(marked)


def end_runs(runs, mark):
    for run in runs:
        try:
            os.killpg(run.process.pid, signal.SIGKILL)
        except OSError:
            pass
    for pid in marked_processes(mark):
        try:
            os.kill(pid, signal.SIGKILL)
        except OSError:
            pass
    for run in runs:
        run.process.wait()


def server_binary():
    binary = os.path.realpath("/usr/lib/wine/wineserver32")
    return binary if os.path.exists(binary) else shutil.which("wineserver")


def report_core(folder, scratch):
    """The crashed server's backtrace, each frame also as an offset into the
    server's binary (which has no symbols: docs/reliability.md names them)."""
    core = os.path.join(folder, "core")
    if not os.path.isfile(core):
        print("wine_server_stress: no core in %s (is the server's core limit 0?)" % folder)
        return
    kept = os.path.join(os.path.dirname(scratch), "wineserver-stress-%d.core" % os.getpid())
    shutil.move(core, kept)
    print("wine_server_stress: the server's core: " + kept)
    binary = server_binary()
    if not shutil.which("gdb") or binary is None:
        return
    trace = subprocess.run(["gdb", "-batch", "-ex", "info proc mappings", "-ex", "bt", binary, kept],
                           capture_output=True, text=True).stdout.splitlines()
    base = None
    for line in trace:
        words = line.split()
        if base is None and len(words) == 5 and words[-1] == binary and words[3] == "0x0":
            base = int(words[0], 16)
    frames = []
    for line in trace:
        if not line.startswith("#") or line in frames:
            continue
        frames.append(line)
        address = line.split()[1]
        in_server = " from " not in line and address.startswith("0x") and base is not None
        print(line + ("  (+%x)" % (int(address, 16) - base) if in_server else ""))


def check_rip(disc, run, code):
    """Why a finished rip is wrong, or None."""
    written = sorted(name for name in os.listdir(run.out_dir) if name.endswith(".mp3"))
    if disc.refused:
        return None if code == 1 and not written else "a refused sheet gave exit code %d" % code
    if disc.fails_track:
        # The name taken stays as it was; every other track is written.
        others = [name for name in written if name != disc.fails_track]
        if code != 1 or len(others) != disc.tracks - 1:
            return "exit code %d and %d of %d other tracks" % (code, len(others), disc.tracks - 1)
        if os.path.getsize(os.path.join(run.out_dir, disc.fails_track)) != 5:
            return "the file at a taken name was replaced"
        return None
    if code != 0 or len(written) != disc.tracks:
        return "exit code %d and %d of %d tracks" % (code, len(written), disc.tracks)
    return None


def check_encode(count, run, code):
    written = [name for name in os.listdir(run.out_dir) if name.endswith(".mp3")]
    if code != 0 or len(written) != count:
        return "exit code %d and %d of %d files" % (code, len(written), count)
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", required=True, help="the build folder")
    parser.add_argument("--minutes", type=float,
                        default=float(os.environ.get("VANTREL_STRESS_MINUTES", "4")),
                        help="how long new runs are started (default 4, or "
                        "VANTREL_STRESS_MINUTES)")
    parser.add_argument("--rips", type=int, default=8, help="rips at once (default 8)")
    parser.add_argument("--encodes", type=int, default=2,
                        help="encode runs at once beside them (default 2)")
    parser.add_argument("--seed", type=int, default=None)
    options = parser.parse_args()

    build = os.path.abspath(options.build)
    wine_run = os.path.join(build, "wine-run")
    for line in subprocess.run([wine_run, "--environment"], capture_output=True, text=True,
                               check=True).stdout.splitlines():
        name, _, value = line[len("export "):].partition("=")
        os.environ[name] = value.strip("'")
    prefix = os.environ["WINEPREFIX"]
    seed = options.seed if options.seed is not None else int(time.time())
    chooser = random.Random(seed)
    mark = "VANTREL_STRESS_RUN=%d" % os.getpid()
    os.environ["VANTREL_STRESS_RUN"] = str(os.getpid())

    scratch = tempfile.mkdtemp(prefix="vantrel-stress-", dir=build)
    own_server = False
    name = server_name(prefix)
    failure = None
    runs = []
    try:
        if find_server(name)[0] is None:
            # As scripts/wine-session would: persistent, with cores allowed.
            subprocess.run("ulimit -c unlimited 2>/dev/null; wineserver -p", shell=True,
                           check=False)
            own_server = True
        server, folder = find_server(name)
        if server is None:
            print("wine_server_stress: no wine server runs for " + prefix)
            return 1
        discs = make_discs(os.path.join(scratch, "discs"))
        host_files = [os.path.join(build, "bin", name) for name in ("vantrel-host.exe", "Vantrel.dll")]
        hosts = {
            "double": install(scratch, "double", host_files,
                              os.path.join(build, "fakes", "complete", "BLADEENC.DLL")),
            "lame": install(scratch, "lame", host_files, os.path.join(build, "bin", "BLADEENC.DLL")),
        }
        shorts = []
        for number in range(4):
            path = os.path.join(scratch, "short%d.wav" % number)
            write_wav(path, tone(0.5 + number * 0.4, 400 + 90 * number))
            shorts.append(path)
        print("wine_server_stress: %d rips and %d encode runs at once for %g minutes, seed %d, "
              "server %d" % (options.rips, options.encodes, options.minutes, seed, server))
        sys.stdout.flush()

        counter = 0
        finished = {"rip": 0, "encode": 0}
        started = time.monotonic()
        deadline = started + options.minutes * 60

        def start(kind):
            nonlocal counter
            counter += 1
            out_dir = os.path.join(scratch, "out%d" % counter)
            os.makedirs(out_dir)
            encoder = chooser.choice(sorted(hosts))
            if kind == "rip":
                disc = chooser.choice(discs)
                if disc.fails_track:
                    write_file(os.path.join(out_dir, disc.fails_track), b"taken")
                command = [wine_run, hosts[encoder], "rip", windows_path(disc.sheet),
                           "--output-dir", windows_path(out_dir)]
                what = "rip of %s (%s)" % (disc.name, encoder)
                check = lambda run, code, disc=disc: check_rip(disc, run, code)
            else:
                chosen = chooser.sample(shorts, chooser.randint(1, len(shorts)))
                command = [wine_run, hosts[encoder], "encode"] + [windows_path(p) for p in chosen]
                command += ["--output-dir", windows_path(out_dir)]
                what = "encode of %d files (%s)" % (len(chosen), encoder)
                check = lambda run, code, count=len(chosen): check_encode(count, run, code)
            run = Run(what, command, out_dir, check)
            run.kind = kind
            runs.append(run)

        while failure is None and (time.monotonic() < deadline or runs):
            if time.monotonic() < deadline:
                while sum(1 for r in runs if r.kind == "rip") < options.rips:
                    start("rip")
                while sum(1 for r in runs if r.kind == "encode") < options.encodes:
                    start("encode")
            time.sleep(0.2)
            if not server_alive(server):
                failure = "Wine's server (process %d) has ended" % server
                break
            for run in list(runs):
                code = run.process.poll()
                if code is None:
                    if time.monotonic() - run.started > HANG_SECONDS:
                        failure = "the %s hangs (%d s)" % (run.what, HANG_SECONDS)
                        break
                    continue
                runs.remove(run)
                wrong = run.check(run, code)
                if wrong:
                    failure = "the %s: %s\n%s" % (run.what, wrong, run.output())
                    break
                run.log.close()
                finished[run.kind] += 1
                shutil.rmtree(run.out_dir, ignore_errors=True)
        elapsed = time.monotonic() - started
        print("wine_server_stress: %d rips and %d encode runs finished in %.0f s" %
              (finished["rip"], finished["encode"], elapsed))
        if failure is None:
            print("wine_server_stress: the server held")
            return 0
        print("wine_server_stress: FAILED: " + failure)
        if not server_alive(server):
            report_core(folder, scratch)
        return 1
    finally:
        end_runs(runs, mark.encode())
        if own_server:
            subprocess.run(["wineserver", "-k"], check=False)
        if failure is None:
            shutil.rmtree(scratch, ignore_errors=True)
        else:
            print("wine_server_stress: kept " + scratch)


if __name__ == "__main__":
    sys.exit(main())
