#!/usr/bin/env python3
"""Repeats known attacks against a vellomar-relay on 127.0.0.1 and prints what held.

Either point it at a running relay:
    VELLOMAR_RELAY_TOKEN=... relay_stress.py --port 8787 --pid $(pidof vellomar-relay)
or let it start one (the short form runs in CI):
    relay_stress.py --start build/run/tools/relay/vellomar-relay [--short]

Every loop is bounded and the script stops by itself. Without --pid (or --start)
the relay's memory cannot be read and that check is skipped. The exit status is
non-zero when anything did not hold.
"""

import argparse
import gzip
import json
import os
import resource
import secrets
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

PART = 5 * 1024 * 1024
MIB = 1024 * 1024


class Relay:
    def __init__(self, port, token, pid):
        self.port = port
        self.token = token
        self.pid = pid

    def connect(self, timeout=30):
        sock = socket.create_connection(("127.0.0.1", self.port), timeout=timeout)
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        return sock

    def memory(self, field):
        """VmRSS or VmHWM of the relay in MiB; None when unknown."""
        if not self.pid:
            return None
        with open(f"/proc/{self.pid}/status") as status:
            for line in status:
                if line.startswith(field + ":"):
                    return int(line.split()[1]) / 1024
        return None


# Bytes read past one answer, kept for the next answer on the same socket (pipelining).
surplus = {}


def read_answer(sock):
    """One HTTP answer: (status, headers dict, body); status 0 when the connection closed first."""
    data = surplus.pop(sock, b"")
    while b"\r\n\r\n" not in data:
        chunk = sock.recv(65536)
        if not chunk:
            return 0, {}, data
        data += chunk
    head, _, rest = data.partition(b"\r\n\r\n")
    lines = head.decode("latin-1").split("\r\n")
    status = int(lines[0].split()[1])
    headers = {}
    for line in lines[1:]:
        name, _, value = line.partition(":")
        headers[name.strip().lower()] = value.strip()
    length = 0 if status == 100 else int(headers.get("content-length", "0"))
    while len(rest) < length:
        chunk = sock.recv(65536)
        if not chunk:
            break
        rest += chunk
    if len(rest) > length:
        surplus[sock] = rest[length:]
    return status, headers, rest[:length]


def request(relay, method, target, body=b"", token=True, extra="", sock=None):
    own = sock is None
    sock = sock or relay.connect()
    try:
        head = f"{method} {target} HTTP/1.1\r\nHost: relay\r\n"
        if token:
            head += f"Authorization: Bearer {relay.token}\r\n"
        if body or method in ("POST", "PUT"):
            head += f"Content-Length: {len(body)}\r\n"
        sock.sendall((head + extra + "\r\n").encode() + body)
        return read_answer(sock)
    finally:
        if own:
            sock.close()


def closes_with(relay, raw, timeout=10):
    """Sends raw bytes; the status of the answer and whether the relay then closed."""
    sock = relay.connect(timeout)
    try:
        sock.sendall(raw)
        status, _, _ = read_answer(sock)
        try:
            closed = sock.recv(1) == b""
        except (ConnectionResetError, socket.timeout):
            closed = True
        return status, closed
    except (ConnectionResetError, BrokenPipeError):
        return 0, True
    finally:
        sock.close()


def upload(relay, size, sock=None):
    """A real upload in 5 MiB parts over one connection; (seconds, file bytes match, seconds of the completion)."""
    sock = sock or relay.connect(120)
    part = os.urandom(PART)
    status, _, body = request(relay, "POST", "/upload/init",
                              json.dumps({"filename": "stress.mp4", "contentType": "video/mp4"}).encode(), sock=sock)
    started = json.loads(body)
    key, upload_id = started["key"], started["uploadId"]
    parts = []
    began = time.monotonic()
    for number in range(1, (size + PART - 1) // PART + 1):
        length = min(PART, size - (number - 1) * PART)
        status, _, body = request(relay, "PUT", f"/upload/part?key={key}&uploadId={upload_id}&part={number}",
                                  part[:length], sock=sock)
        if status != 200:
            return None, False, None
        parts.append({"part": number, "etag": json.loads(body)["etag"]})
    completing = time.monotonic()
    status, _, body = request(relay, "POST", "/upload/complete",
                              json.dumps({"key": key, "uploadId": upload_id, "parts": parts}).encode(), sock=sock)
    seconds = time.monotonic() - began
    completion = time.monotonic() - completing
    if status != 200:
        return None, False, None
    last = size - 1
    status, _, tail = request(relay, "GET", f"/file/{key}", token=False, extra=f"Range: bytes={last - 99}-{last}\r\n",
                              sock=sock)
    expected = part[:(last % PART) + 1][-100:]
    request(relay, "DELETE", f"/file/{key}", sock=sock)
    sock.close()
    return seconds, status == 206 and tail == expected, completion


def open_uploads_until_refused(relay, limit=1000):
    """Starts uploads, each with one part, until the relay refuses one; aborts them again.
    (how many opened, the refusal, descriptors the relay holds on their files or None)."""
    sock = relay.connect()
    started = []
    answer = (0, {}, b"")
    while len(started) < limit:
        answer = request(relay, "POST", "/upload/init",
                         json.dumps({"filename": "open.mp4", "contentType": "video/mp4"}).encode(), sock=sock)
        if answer[0] != 200:
            break
        upload = json.loads(answer[2])
        request(relay, "PUT", f"/upload/part?key={upload['key']}&uploadId={upload['uploadId']}&part=1", b"x" * 100,
                sock=sock)
        started.append(upload)
    descriptors = None
    if relay.pid:
        descriptors = 0
        for name in os.listdir(f"/proc/{relay.pid}/fd"):
            try:
                descriptors += "/parts/" in os.readlink(f"/proc/{relay.pid}/fd/{name}")
            except OSError:
                pass
    for upload in started:
        request(relay, "POST", "/upload/abort", json.dumps(upload).encode(), sock=sock)
    sock.close()
    return len(started), answer, descriptors


def sign_in_works(relay, flood=0):
    state = secrets.token_hex(16)
    sock = relay.connect()
    pending = request(relay, "GET", f"/fb/poll?state={state}", sock=sock)[2]
    for i in range(flood):
        request(relay, "GET", f"/fb/callback?code=forged&state={secrets.token_hex(8)}", token=False, sock=sock)
    request(relay, "GET", f"/fb/callback?code=real-code&state={state}", token=False, sock=sock)
    answer = json.loads(request(relay, "GET", f"/fb/poll?state={state}", sock=sock)[2])
    sock.close()
    return json.loads(pending) == {"pending": True} and answer == {"code": "real-code"}


class SlowCrowd:
    """Connections that send headers a byte at a time, or ask for a file and never read."""

    def __init__(self, relay, count, file_key=None):
        self.sockets = []
        for i in range(count):
            try:
                sock = relay.connect(5)
                sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
                if file_key and i % 2:
                    sock.sendall(f"GET /file/{file_key} HTTP/1.1\r\nHost: relay\r\n\r\n".encode())
                else:
                    sock.sendall(b"G")
                sock.setblocking(False)
                self.sockets.append(sock)
            except OSError:
                break
        self.stop = threading.Event()
        self.thread = threading.Thread(target=self.trickle, daemon=True)
        self.thread.start()

    def trickle(self):
        while not self.stop.wait(1.0):
            for sock in self.sockets:
                try:
                    sock.send(b"E")
                except OSError:
                    pass

    def open_count(self):
        alive = 0
        for sock in self.sockets:
            try:
                alive += sock.recv(1, socket.MSG_PEEK) != b""
            except BlockingIOError:
                alive += 1
            except OSError:
                pass
        return alive

    def close(self):
        self.stop.set()
        self.thread.join()
        for sock in self.sockets:
            sock.close()


class Report:
    def __init__(self):
        self.failed = 0

    def check(self, name, held, detail=""):
        print(f"{'HELD  ' if held else 'FAILED'} {name}{': ' + detail if detail else ''}", flush=True)
        self.failed += not held


def run(relay, short, report, upload_mib=None):
    rounds = 1 if short else 3
    limit_mib = 64

    # Without the token: nothing it sends may cost the relay memory.
    bomb = gzip.compress(bytes(MIB * (16 if short else 1024)), 9)
    for _ in range(rounds):
        results = []
        threads = [threading.Thread(target=lambda: results.append(closes_with(
            relay, b"POST /upload/init HTTP/1.1\r\nContent-Encoding: gzip\r\nContent-Length: "
            + str(len(bomb)).encode() + b"\r\n\r\n" + bomb))) for _ in range(4)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
    report.check("compressed bodies refused (415), never inflated",
                 all(status == 415 for status, _ in results), f"{len(bomb) // 1024} KiB gzip x4")

    lines = 2000 if short else 40000
    flood = b"GET /fb/poll HTTP/1.1\r\n" + b"".join(b"X-A%d: 1\r\n" % i for i in range(lines)) + b"\r\n"
    statuses = [closes_with(relay, flood) for _ in range(rounds)]
    report.check("header flood refused (431) and closed", all(s == (431, True) for s in statuses),
                 f"{lines} header lines")

    framing = {
        "length and chunked": b"Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
        "empty length": b"Content-Length: \r\n\r\n",
        "length list": b"Content-Length: 2, 2\r\n\r\n{}",
        "other transfer coding": b"Transfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n",
        "folded length": b"Content-Length:\r\n 2\r\n\r\n{}",
        "folded header": b"Content-Length: 2\r\nX-Any: a\r\n\tb\r\n\r\n{}",
    }
    bad = [name for name, rest in framing.items()
           if closes_with(relay, b"POST /upload/init HTTP/1.1\r\nHost: relay\r\n" + rest) != (400, True)]
    report.check("malformed framing refused (400) and closed", not bad, ", ".join(bad))

    status, closed = closes_with(relay, b"PUT /upload/part?key=k&uploadId=u&part=1 HTTP/1.1\r\n"
                                        b"Expect: 100-continue\r\nContent-Length: 5242880\r\n\r\n")
    report.check("no 100-continue and no body read without the token", status == 401 and closed, f"status {status}")

    sock = relay.connect()
    sock.sendall(b"GET /file/none HTTP/1.1\r\nHost: relay\r\n\r\nGET /fb/callback?code=c&state=s HTTP/1.1\r\n\r\n")
    first, second = read_answer(sock)[0], read_answer(sock)[0]
    sock.close()
    report.check("pipelined requests answered in order", (first, second) == (404, 200), f"{first}, {second}")

    opened, answer, descriptors = open_uploads_until_refused(relay)
    report.check("open uploads capped (503 with Retry-After), no descriptor held by a quiet one",
                 answer[0] == 503 and "retry-after" in answer[1] and descriptors in (None, 0),
                 f"{opened} opened, then {answer[0]}"
                 + (f", {descriptors} descriptors on their files" if descriptors is not None else ""))

    began = time.monotonic()
    worked = sign_in_works(relay, flood=300 if short else 1000)
    report.check("callback flood does not lock out a polled sign-in", worked,
                 f"{300 if short else 1000} forged callbacks in {time.monotonic() - began:.1f} s")

    peak = relay.memory("VmHWM")
    if peak is not None:
        report.check(f"relay peak memory below {limit_mib} MiB after the requests without the token",
                     peak < limit_mib, f"VmHWM {peak:.1f} MiB")

    # Slow and idle connections must not slow a real upload or the sign-in.
    size = (upload_mib or (20 if short else 100)) * MIB
    alone, intact, completion = upload(relay, size)
    report.check("upload alone", alone is not None and intact,
                 f"{size // MIB} MiB in {alone:.2f} s, {size / MIB / alone:.0f} MiB/s, "
                 f"completed in {completion * 1000:.1f} ms" if alone else "failed")

    status, _, body = request(relay, "POST", "/upload/init",
                              json.dumps({"filename": "public.mp4", "contentType": "video/mp4"}).encode())
    file = json.loads(body)
    part = os.urandom(PART)
    status, _, body = request(relay, "PUT", f"/upload/part?key={file['key']}&uploadId={file['uploadId']}&part=1", part)
    request(relay, "POST", "/upload/complete", json.dumps(
        {"key": file["key"], "uploadId": file["uploadId"], "parts": [{"part": 1, "etag": json.loads(body)["etag"]}]}).encode())
    crowd_size = 200 if short else 1000
    crowd = SlowCrowd(relay, crowd_size, file["key"])
    time.sleep(1.5 if short else 5)  # lets the slow readers fill their buffers first
    loaded, intact, _ = upload(relay, size)
    signed_in = sign_in_works(relay)
    held_open = crowd.open_count()
    crowd.close()
    request(relay, "DELETE", f"/file/{file['key']}")
    report.check(f"upload beside {len(crowd.sockets)} slow connections", loaded is not None and intact,
                 f"{size / MIB / loaded:.0f} MiB/s ({loaded / alone:.2f}x the time alone), "
                 f"{held_open} of them still open" if loaded else "failed")
    report.check("sign-in beside the slow connections", signed_in)
    peak = relay.memory("VmHWM")
    if peak is not None:
        print(f"       relay peak memory after everything: {peak:.1f} MiB (VmRSS {relay.memory('VmRSS'):.1f} MiB)")


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--port", type=int, help="port of a running relay on 127.0.0.1")
    parser.add_argument("--pid", type=int, help="process id of that relay, to read its memory")
    parser.add_argument("--start", metavar="EXECUTABLE", help="start this relay on a free port instead")
    parser.add_argument("--short", action="store_true", help="smaller loads, for CI")
    parser.add_argument("--upload-mib", type=int, help="size of the real uploads (default 100, short 20)")
    args = parser.parse_args()

    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    report = Report()
    if not args.start:
        token = os.environ.get("VELLOMAR_RELAY_TOKEN", "")
        if not args.port or not token:
            parser.error("give --port and VELLOMAR_RELAY_TOKEN, or --start")
        run(Relay(args.port, token, args.pid), args.short, report, args.upload_mib)
        return 1 if report.failed else 0

    token = secrets.token_hex(32)
    port = free_port()
    with tempfile.TemporaryDirectory() as folder:
        environment = dict(os.environ, VELLOMAR_RELAY_TOKEN=token)
        command = [args.start, "--listen", f"127.0.0.1:{port}", "--storage", os.path.join(folder, "storage")]
        with open(os.path.join(folder, "relay.log"), "w") as log:
            relay_process = subprocess.Popen(command, env=environment, stderr=log)
        try:
            for _ in range(200):
                try:
                    socket.create_connection(("127.0.0.1", port), timeout=1).close()
                    break
                except OSError:
                    time.sleep(0.05)
            relay = Relay(port, token, relay_process.pid)
            run(relay, args.short, report, args.upload_mib)

            second = subprocess.run(command, env=environment, capture_output=True, text=True, timeout=20)
            report.check("a second relay on the taken port exits with a clear error",
                         second.returncode != 0 and "in use" in second.stderr, second.stderr.strip())

            sock = relay.connect()
            sock.sendall(f"PUT /upload/part?key=k&uploadId=u&part=1 HTTP/1.1\r\nAuthorization: Bearer {token}\r\n"
                         f"Content-Length: {PART}\r\n\r\n".encode() + bytes(100000))
            began = time.monotonic()
            relay_process.send_signal(signal.SIGTERM)
            code = relay_process.wait(timeout=30)
            stopped = time.monotonic() - began
            sock.close()
            report.check("SIGTERM with a half-sent part stops within 5 s", code == 0 and stopped < 5,
                         f"{stopped:.2f} s, exit {code}")
        finally:
            if relay_process.poll() is None:
                relay_process.kill()
                relay_process.wait()
    return 1 if report.failed else 0


if __name__ == "__main__":
    sys.exit(main())
