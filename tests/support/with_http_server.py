#!/usr/bin/env python3
"""Runs a test program beside a small HTTP server of its own on 127.0.0.1,
which the program (a Windows program under Wine) cannot start itself.

The server lives in this process: it ends with the run, and a run that takes
longer than --lifetime seconds is ended, server and program both. Its
answers, by the path asked for:

    /files/PATH       the file PATH of the served folder, or 404
    /status/N/...     HTTP status N with a short body
    /silent/...       reads the request and never answers (the connection is
                      held until the client lets go, at most --lifetime)
    /endless/...      200 without a length, then bytes until the client stops
                      reading (at most 16 MB)
    /huge/...         200 announcing 1 GB, then the same bytes
    /short/N/M/...    200 announcing N bytes, then only M of them and the close
    /reset/...        reads the request and resets the connection (no answer)
    /reset-head/...   half a status line, then a reset
    /reset-body/...   200 announcing 1000 bytes, 10 of them, then a reset

The program is told, in its environment:
    VANTREL_HTTP_URL         http://127.0.0.1:PORT
    VANTREL_HTTP_FOLDER      the served folder, as a Windows path: the tests
                             write the files to serve there
    VANTREL_HTTP_CLOSED_URL  http://127.0.0.1:PORT2, a port bound by no one
                             listening, so connects to it are refused
Proxy variables are taken out of its environment: Wine's WinINet would send
even loopback requests through them.

usage: with_http_server.py --wine-run WINE_RUN PROGRAM [ARGUMENTS ...]
"""
import argparse
import http.server
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading

from wine_paths import windows_path

PROXY_VARIABLES = {"http_proxy", "https_proxy", "ftp_proxy", "all_proxy", "no_proxy"}
STREAMED_BYTES_AT_MOST = 16 << 20


def handler_for(folder, lifetime):
    class Handler(http.server.BaseHTTPRequestHandler):
        def log_message(self, *arguments):
            pass

        def do_GET(self):
            parts = self.path.split("?")[0].strip("/").split("/")
            kind = parts[0]
            if kind == "files":
                self.send_file(parts[1:])
            elif kind == "status" and len(parts) > 1 and parts[1].isdigit():
                self.send_body(int(parts[1]), b"status page\n")
            elif kind == "silent":
                self.connection.settimeout(lifetime)
                try:
                    self.connection.recv(1)  # until the client closes
                except OSError:
                    pass
                self.close_connection = True
            elif kind in ("endless", "huge"):
                self.send_response(200)
                if kind == "huge":
                    self.send_header("Content-Length", str(1 << 30))
                else:
                    self.close_connection = True
                self.end_headers()
                self.stream()
            elif kind == "short" and len(parts) > 2 and parts[1].isdigit() and parts[2].isdigit():
                self.send_response(200)
                self.send_header("Content-Length", parts[1])
                self.end_headers()
                self.wfile.write(bytes(range(256))[: int(parts[2])])
                self.wfile.flush()
                self.close_connection = True
            elif kind == "reset":
                self.reset()
            elif kind == "reset-head":
                self.wfile.write(b"HTTP/1.1 200")
                self.wfile.flush()
                self.reset()
            elif kind == "reset-body":
                self.send_response(200)
                self.send_header("Content-Length", "1000")
                self.end_headers()
                self.wfile.write(bytes(10))
                self.wfile.flush()
                self.reset()
            else:
                self.send_body(400, b"no such kind of answer\n")

        def reset(self):
            # A close with no lingering sends RST, not FIN.
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER,
                                       struct.pack("ii", 1, 0))
            self.connection.close()
            self.close_connection = True

        def send_file(self, names):
            if not names or any(name in ("", ".", "..") for name in names):
                self.send_body(404, b"not here\n")
                return
            path = os.path.join(folder, *names)
            if not os.path.isfile(path):
                self.send_body(404, b"not here\n")
                return
            with open(path, "rb") as served:
                self.send_body(200, served.read())

        def send_body(self, status, body):
            self.send_response(status)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def stream(self):
            block = bytes(range(256)) * 256
            sent = 0
            try:
                while sent < STREAMED_BYTES_AT_MOST:
                    self.wfile.write(block)
                    sent += len(block)
            except OSError:
                pass
            self.close_connection = True

    return Handler


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--wine-run", required=True)
    parser.add_argument("--lifetime", type=float, default=240)
    parser.add_argument("program")
    parser.add_argument("arguments", nargs=argparse.REMAINDER)
    options = parser.parse_args()

    folder = tempfile.mkdtemp(prefix="vantrel-http-", dir=os.path.dirname(options.program))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0),
                                             handler_for(folder, options.lifetime))
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    refusing = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    refusing.bind(("127.0.0.1", 0))

    environment = {name: value for name, value in os.environ.items()
                   if name.lower() not in PROXY_VARIABLES}
    environment.update(
        VANTREL_HTTP_URL=f"http://127.0.0.1:{server.server_address[1]}",
        VANTREL_HTTP_FOLDER=windows_path(folder),
        VANTREL_HTTP_CLOSED_URL=f"http://127.0.0.1:{refusing.getsockname()[1]}")
    try:
        tested = subprocess.run([options.wine_run, options.program] + options.arguments,
                                env=environment, timeout=options.lifetime)
        code = tested.returncode
    except subprocess.TimeoutExpired:
        print(f"with_http_server: the tests took longer than {options.lifetime:.0f} s")
        code = 1
    server.shutdown()
    server.server_close()
    refusing.close()
    if code != 0:
        print(f"with_http_server: served files kept in {folder}")
        return code
    shutil.rmtree(folder)
    return 0


if __name__ == "__main__":
    sys.exit(main())
