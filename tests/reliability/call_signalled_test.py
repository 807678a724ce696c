#!/usr/bin/env python3
"""scripts/vantrel, sent a signal while an `encode` of several files runs in
workers: the host is asked to stop as at a Ctrl+C, so the call ends with no
temporary left in the output folder, every file it names as written complete,
no process of the call left, and the exit code of a program the signal
stopped (Wine alone would end the host at once, its temporaries on disk).

usage: call_signalled_test.py --build BUILD
"""
import argparse
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wine_server_stress import linked_inputs, marked_processes  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
FILES = 16
SECONDS = 60
END_BOUND = 60

# The signal, and the exit code the call must end with: a shell's 128 + the
# signal for those Wine would otherwise end the host at; the host's own
# "interrupted" failure for Ctrl+C's.
CASES = [
    (signal.SIGTERM, 143),
    (signal.SIGHUP, 129),
    (signal.SIGINT, 1),
]

WRITTEN = re.compile(r"^(.*\.mp3): \d+:\d\d\.\d\d, ", re.M)


def heed_ctrl_c():
    """As a terminal's program would: a runner of tests may have this one
    started with Ctrl+C ignored, and a shell keeps it ignored for good."""
    signal.signal(signal.SIGINT, signal.SIG_DFL)


def run_case(folder, inputs, number, signum, expected):
    out_dir = os.path.join(folder, "out%d" % number)
    os.makedirs(out_dir)
    call = subprocess.Popen([os.path.join(ROOT, "scripts", "vantrel"), "encode"] + inputs +
                            ["--output-dir", out_dir, "-j", "2"],
                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True, preexec_fn=heed_ctrl_c)
    started = time.monotonic()
    while (not any(name.endswith(".mp3") for name in os.listdir(out_dir))
           and call.poll() is None and time.monotonic() - started < 120):
        time.sleep(0.05)
    name = signal.Signals(signum).name
    if call.poll() is not None:
        return ["%s: the run ended (exit %d) before it could be signalled" % (name, call.returncode)]
    call.send_signal(signum)
    try:
        out, err = call.communicate(timeout=END_BOUND)
    except subprocess.TimeoutExpired:
        call.kill()
        call.communicate()
        return ["%s: the call still ran %d s after the signal" % (name, END_BOUND)]
    failures = []
    if call.returncode != expected:
        failures.append("%s: exit %d, expected %d" % (name, call.returncode, expected))
    left = os.listdir(out_dir)
    temporaries = [entry for entry in left if not entry.endswith(".mp3")]
    if temporaries:
        failures.append("%s: left in the output folder: %s" % (name, ", ".join(temporaries)))
    written = len(WRITTEN.findall(out))
    if written == FILES:
        failures.append("%s: every file was written: the signal came too late to show anything"
                        % name)
    if written != len(left) - len(temporaries):
        failures.append("%s: %d files said to be written, %d in place" % (
            name, written, len(left) - len(temporaries)))
    for entry in left:
        if entry.endswith(".mp3") and os.path.getsize(os.path.join(out_dir, entry)) < 100000:
            failures.append("%s: %s is cut short" % (name, entry))
    processes = marked_processes(("VANTREL_CALL=%d" % call.pid).encode())
    if processes:
        failures.append("%s: processes of the call left: %s" % (name, processes))
        for pid in processes:
            os.kill(pid, signal.SIGKILL)
    print("call_signalled_test: %s: exit %d, %d of %d files written" % (
        name, call.returncode, written, FILES))
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    build = os.path.abspath(parser.parse_args().build)
    failures = []
    with tempfile.TemporaryDirectory(prefix="vantrel-signalled-", dir=build) as folder:
        inputs = linked_inputs(folder, FILES, SECONDS)
        for number, (signum, expected) in enumerate(CASES):
            failures += run_case(folder, inputs, number, signum, expected)
    for failure in failures:
        print("call_signalled_test: FAILED: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
