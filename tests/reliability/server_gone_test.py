#!/usr/bin/env python3
"""scripts/vantrel, its Wine server ended (killed, as a crash ends it) while an
`encode` of several files runs in workers: the call must say so and end with
exit code 137, as a shell reports a program ended by SIGKILL, its host and its workers
gone and its output closed, where it would otherwise wait for ever.

Run by support/run_test --own-prefix, so that the server ended is this test's
own.

usage: server_gone_test.py --build BUILD
"""
import argparse
import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wine_server_stress import (find_server, linked_inputs, marked_processes,  # noqa: E402
                                processes_where, server_name)

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
# Long enough that the run is well under way when the server is ended.
FILES = 24
SECONDS = 120
# From the server's end to the call's: the watcher looks twice a second.
END_BOUND = 20


def pipe_name(pipe):
    return os.readlink("/proc/self/fd/%d" % pipe.fileno())


def processes_holding(target):
    """The processes (but this one) with the pipe of that name open."""
    def holds(folder):
        return any(os.readlink("%s/fd/%s" % (folder, fd)) == target
                   for fd in os.listdir(folder + "/fd"))
    return processes_where(holds)


def end_programs_of(prefix):
    """Ends the Windows programs of the prefix whose server this test ended
    (the ones Wine started itself, services.exe and the like, carry the
    server's socket in their environment): they wait for it for good."""
    programs = set(marked_processes(("WINEPREFIX=" + prefix).encode()))
    programs &= set(marked_processes(b"WINELOADERNOEXEC=1"))
    for pid in programs:
        try:
            os.kill(pid, signal.SIGKILL)
        except OSError:
            pass


def describe(pid):
    try:
        return "%d %s" % (pid, open("/proc/%d/cmdline" % pid, "rb").read()[:120])
    except OSError:
        return "%d (gone)" % pid


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    options = parser.parse_args()
    build = os.path.abspath(options.build)
    prefix = os.environ.get("VANTREL_WINEPREFIX") or os.path.join(build, "wineprefix")
    try:
        return run(build, prefix)
    finally:
        end_programs_of(prefix)


def run(build, prefix):

    with tempfile.TemporaryDirectory(prefix="vantrel-gone-", dir=build) as folder:
        inputs = linked_inputs(folder, FILES, SECONDS)
        out_dir = os.path.join(folder, "out")
        os.makedirs(out_dir)
        # Its output read to the end, as a caller's $(...) reads it.
        call = subprocess.Popen([os.path.join(ROOT, "scripts", "vantrel"), "encode"] + inputs +
                                ["--output-dir", out_dir, "-j", "2"],
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True)
        # Once the first file is written, the workers are at work.
        started = time.monotonic()
        while not os.listdir(out_dir) and call.poll() is None and time.monotonic() - started < 120:
            time.sleep(0.1)
        server, _ = find_server(server_name(prefix))
        if call.poll() is not None or server is None:
            print("server_gone_test: the run ended before its server could be (exit %s, "
                  "server %s)" % (call.poll(), server))
            return 1
        pipes = [pipe_name(call.stdout), pipe_name(call.stderr)]
        os.kill(server, signal.SIGKILL)
        ended = time.monotonic()
        try:
            out, err = call.communicate(timeout=END_BOUND)
        except subprocess.TimeoutExpired:
            holders = sorted(set(processes_holding(pipes[0]) + processes_holding(pipes[1])))
            print("server_gone_test: FAILED: the call's output is still open %d s after its "
                  "server ended (the call %s), held by:" % (
                      END_BOUND, "runs" if call.poll() is None else "ended, %d" % call.returncode))
            for pid in holders:
                print("  " + describe(pid))
            mark = ("VANTREL_CALL=%d" % call.pid).encode()
            for pid in set([call.pid] + holders + marked_processes(mark)):
                try:
                    os.kill(pid, signal.SIGKILL)
                except OSError:
                    pass
            return 1
        print("server_gone_test: the call ended %.1f s after its server, exit %d"
              % (time.monotonic() - ended, call.returncode))
        print(err.strip())
        left = marked_processes(("VANTREL_CALL=%d" % call.pid).encode())
        failures = []
        # 137 also where the host ended by itself, with 0, as its server went.
        if call.returncode != 137:
            failures.append("exit %d, expected 137" % call.returncode)
        if "Wine's server" not in err or "ended while vantrel-host ran" not in err:
            failures.append("no word of the server's end on stderr")
        if left:
            failures.append("processes of the run left: " + ", ".join(map(describe, left)))
            for pid in left:
                os.kill(pid, signal.SIGKILL)
        for failure in failures:
            print("server_gone_test: FAILED: " + failure)
        return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
