#!/usr/bin/env python3
"""Self-test of the test update server (Linux only, standard library only).

    python3 tests/server/test_update_server.py

Makes a throwaway PKI with tests/pki/make-test-pki.sh, starts the server on
it and talks to every listener over raw sockets, so that what the C++ tests
rely on (framing, misbehaviour, the request log, the proxy) is checked
without Wine.
"""

import json
import os
import shutil
import signal
import socket
import ssl
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SERVER = os.path.join(HERE, "update_server.py")
MAKE_PKI = os.path.join(ROOT, "tests", "pki", "make-test-pki.sh")
FILE_BODY = b"fixture body\n"


class Response:
    def __init__(self, status, headers, body, closed):
        self.status = status
        self.headers = headers
        self.body = body
        self.closed = closed  # the server ended the connection after it


def parse_head(head):
    lines = head.decode("latin-1").split("\r\n")
    headers = {}
    for line in lines[1:]:
        name, _, value = line.partition(":")
        headers[name.strip().lower()] = value.strip()
    return int(lines[0].split(" ")[1]), headers


def read_response(sock, timeout=5.0, no_body=False):
    """Reads one response off sock as a client that trusts Content-Length;
    stops at the announced length, at the end of the stream or at the
    timeout (then closed is None)."""
    sock.settimeout(timeout)
    data = b""
    closed = None
    status, headers, body = None, {}, b""
    try:
        while b"\r\n\r\n" not in data:
            chunk = sock.recv(65536)
            if not chunk:
                raise AssertionError("no response head: %r" % data)
            data += chunk
        head, body = data.split(b"\r\n\r\n", 1)
        status, headers = parse_head(head)
        want = headers.get("content-length", "")
        want = int(want) if want.isdigit() else None
        if no_body or status < 200 or status in (204, 304):
            want = 0
        while want is None or len(body) < want:
            chunk = sock.recv(65536)
            if not chunk:
                closed = True
                break
            body += chunk
        if closed is None and want is not None:
            closed = False
    except socket.timeout:
        return Response(status, headers, body, None)
    return Response(status, headers, body, closed)


class ServerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="vt-server-test-")
        pki = os.path.join(cls.tmp, "pki")
        subprocess.run([MAKE_PKI, pki], check=True)
        fixtures = os.path.join(cls.tmp, "fixtures")
        os.makedirs(os.path.join(fixtures, "sub"))
        with open(os.path.join(fixtures, "x.bin"), "wb") as f:
            f.write(FILE_BODY)
        with open(os.path.join(fixtures, "sub", "ports.xml"), "wb") as f:
            f.write(b"<p>@HTTP_PORT@ @HTTPS_PORT@ @HTTPS_SELF_PORT@ "
                    b"@PROXY_PORT@ @SILENT_PORT@</p>")
        with open(os.path.join(fixtures, "ports.exe"), "wb") as f:
            f.write(b"MZ @HTTP_PORT@")
        with open(os.path.join(cls.tmp, "outside.txt"), "wb") as f:
            f.write(b"must not be served")
        cls.state = os.path.join(cls.tmp, "state")
        cls.server = subprocess.Popen(
            [sys.executable, SERVER, "--state", cls.state,
             "--fixtures", fixtures, "--pki", pki])
        ready = os.path.join(cls.state, "ready")
        deadline = time.monotonic() + 10
        while not os.path.exists(ready):
            if time.monotonic() > deadline or cls.server.poll() is not None:
                raise RuntimeError("server did not get ready")
            time.sleep(0.05)
        cls.ports = {}
        with open(os.path.join(cls.state, "ports.env")) as f:
            for line in f:
                name, _, value = line.strip().partition("=")
                cls.ports[name] = int(value)
        cls.tls = ssl.create_default_context(
            cafile=os.path.join(pki, "ca.pem"))

    @classmethod
    def tearDownClass(cls):
        if cls.server.poll() is None:
            cls.server.kill()
            cls.server.wait()
        shutil.rmtree(cls.tmp, ignore_errors=True)

    # -- helpers

    def connect(self, listener="VT_HTTP_PORT"):
        sock = socket.create_connection(("127.0.0.1", self.ports[listener]))
        self.addCleanup(sock.close)
        if listener in ("VT_HTTPS_PORT", "VT_HTTPS_SELF_PORT"):
            sock = self.tls.wrap_socket(sock, server_hostname="localhost")
            self.addCleanup(sock.close)
        return sock

    def get(self, target, sock=None, headers="", timeout=5.0):
        sock = sock or self.connect()
        sock.sendall(("GET %s HTTP/1.1\r\nHost: localhost\r\n%s\r\n"
                      % (target, headers)).encode("latin-1"))
        return read_response(sock, timeout)

    def log_records(self):
        with open(os.path.join(self.state, "requests.jsonl"),
                  encoding="utf-8") as f:
            return [json.loads(line) for line in f]

    def logged(self, target):
        return [r for r in self.log_records() if r["target"] == target]

    # -- start-up and content

    def test_ports_env_names_every_listener(self):
        self.assertEqual(sorted(self.ports), sorted([
            "VT_HTTP_PORT", "VT_HTTPS_PORT", "VT_HTTPS_SELF_PORT",
            "VT_PROXY_PORT", "VT_SILENT_PORT"]))

    def test_content_paths(self):
        p = self.ports
        expanded = ("<p>%d %d %d %d %d</p>" % (
            p["VT_HTTP_PORT"], p["VT_HTTPS_PORT"], p["VT_HTTPS_SELF_PORT"],
            p["VT_PROXY_PORT"], p["VT_SILENT_PORT"])).encode()
        os.makedirs(os.path.join(self.state, "dyn", "t"), exist_ok=True)
        with open(os.path.join(self.state, "dyn", "t", "m.txt"), "wb") as f:
            f.write(b"dyn @PROXY_PORT@")
        cases = [
            ("/f/x.bin", 200, FILE_BODY, "application/octet-stream"),
            ("/f/sub/ports.xml", 200, expanded, "text/xml"),
            ("/f/ports.exe", 200, b"MZ @HTTP_PORT@", None),  # binary: as is
            ("/d/t/m.txt", 200, b"dyn %d" % p["VT_PROXY_PORT"], "text/plain"),
            ("/gen/3", 200, b"\x00\x01\x02", None),
            ("/f/missing", 404, None, None),
            ("/f/../outside.txt", 403, None, None),
            ("/f/%2e%2e/outside.txt", 403, None, None),
            ("/f/sub/..%2f..%2foutside.txt", 403, None, None),
            ("/f//etc/passwd", 403, None, None),
            ("/elsewhere", 404, None, None),
            ("/stats?USERID=u&a[]=1", 200, b"", None),
            ("/stats/deeper?x=1", 200, b"", None),
        ]
        for target, status, body, ctype in cases:
            with self.subTest(target=target):
                response = self.get(target)
                self.assertEqual(response.status, status)
                if body is not None:
                    self.assertEqual(response.body, body)
                if ctype is not None:
                    self.assertEqual(response.headers["content-type"], ctype)
                self.assertNotIn(b"must not be served", response.body)

    def test_generated_bytes_follow_the_pattern_across_blocks(self):
        response = self.get("/gen/70000")
        self.assertEqual(len(response.body), 70000)
        self.assertEqual(response.body,
                         bytes(k % 251 for k in range(70000)))

    # -- framing

    def test_keep_alive_serves_several_requests_on_one_connection(self):
        sock = self.connect()
        for target in ("/f/x.bin", "/f/missing", "/b/status=503/stats",
                       "/f/x.bin"):
            response = self.get(target, sock)
            self.assertFalse(response.closed, target)
        self.assertEqual(response.body, FILE_BODY)
        response = self.get("/f/x.bin", sock, "Connection: close\r\n")
        self.assertEqual(response.headers["connection"], "close")
        self.assertEqual(sock.recv(10), b"")

    def test_misbehaviour_table(self):
        size = len(FILE_BODY)
        follow_up = b"GET /f/x.bin HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n"
        cases = [
            # target, status, Content-Length (None: absent), body, whether
            # the server closes after it (otherwise a pipelined second
            # request must be answered right after the body)
            ("/f/x.bin?status=404", 404, str(size), FILE_BODY, False),
            ("/f/x.bin?status=999", 999, str(size), FILE_BODY, False),
            ("/f/missing?status=200", 200, "7", b"200 OK\n", False),
            ("/b/status=404/stats?USERID=1&status=200", 404, "0", b"", False),
            ("/b/status=600;ctype=a%2Fb/stats", 600, "0", b"", False),
            ("/f/x.bin?status=204", 204, None, b"", False),
            ("/f/x.bin?status=304", 304, str(size), b"", False),
            ("/f/x.bin?status=100", 100, None, b"", True),
            ("/f/x.bin?length=none", 200, None, FILE_BODY, True),
            ("/f/x.bin?length=%2B100", 200, str(size + 100), FILE_BODY, True),
            ("/f/x.bin?length=+100", 200, str(size + 100), FILE_BODY, True),
            ("/f/x.bin?length=-4", 200, str(size - 4), FILE_BODY, True),
            ("/f/x.bin?length=raw:-1", 200, "-1", FILE_BODY, True),
            ("/f/x.bin?length=99999999999", 200, "99999999999", FILE_BODY,
             True),
            ("/f/x.bin?length=abc", 200, "abc", FILE_BODY, True),
            ("/gen/5000?cut_after=1000", 200, "5000",
             bytes(k % 251 for k in range(1000)), True),
        ]
        for target, status, length, body, closes in cases:
            with self.subTest(target=target):
                sock = self.connect()
                sock.sendall(("GET %s HTTP/1.1\r\nHost: h\r\n\r\n"
                              % target).encode() + follow_up)
                head, rest = read_to_end(sock).split(b"\r\n\r\n", 1)
                got_status, headers = parse_head(head)
                self.assertEqual(got_status, status)
                self.assertEqual(headers.get("content-length"), length)
                if "length=" in target:
                    self.assertEqual(headers["connection"], "close")
                if closes:
                    self.assertEqual(rest, body)
                else:
                    self.assertEqual(rest[:len(body)], body)
                    second = rest[len(body):]
                    self.assertTrue(second.startswith(b"HTTP/1.1 200 "),
                                    second[:40])
                    self.assertTrue(second.endswith(b"\r\n\r\n" + FILE_BODY))

    def test_bad_misbehaviour_is_refused(self):
        for target in ("/f/x.bin?bogus=1", "/b/bogus=1/f/x.bin",
                       "/f/x.bin?status=99", "/f/x.bin?status=1000",
                       "/f/x.bin?delay_ms=soon",
                       "/b/ctype=a%0D%0AX-Injected:%201/f/x.bin"):
            with self.subTest(target=target):
                response = self.get(target)
                self.assertEqual(response.status, 400)
                self.assertNotIn("x-injected", response.headers)

    def test_delay_holds_the_status_line(self):
        start = time.monotonic()
        response = self.get("/b/delay_ms=700;status=201/f/x.bin")
        self.assertGreaterEqual(time.monotonic() - start, 0.7)
        self.assertEqual((response.status, response.body), (201, FILE_BODY))

    def test_hold_answers_once_the_release_file_exists(self):
        release = os.path.join(self.state, "dyn", "release-selftest")
        sock = self.connect()
        sock.sendall(b"GET /b/hold=release-selftest/f/x.bin HTTP/1.1\r\n"
                     b"Host: h\r\n\r\n")
        sock.settimeout(0.5)
        with self.assertRaises(socket.timeout):
            sock.recv(1)
        open(release, "w").close()
        response = read_response(sock)
        self.assertEqual((response.status, response.body), (200, FILE_BODY))
        for bad in ("/b/hold=../x/f/x.bin", "/b/hold=/f/x.bin",
                    "/b/hold=.hidden/f/x.bin"):
            with self.subTest(target=bad):
                self.assertEqual(self.get(bad).status, 400)

    def test_trickle_sends_one_byte_at_a_time(self):
        sock = self.connect()
        sock.sendall(b"GET /gen/4?trickle_ms=300 HTTP/1.1\r\nHost: h\r\n\r\n")
        sock.settimeout(5)
        data = b""
        while b"\r\n\r\n" not in data:
            data += sock.recv(65536)
        start = time.monotonic()
        body = data.split(b"\r\n\r\n", 1)[1]
        while len(body) < 4:
            body += sock.recv(65536)
        self.assertGreaterEqual(time.monotonic() - start, 0.6)
        self.assertEqual(body, b"\x00\x01\x02\x03")

    def test_trickle_bytes_sends_that_many_per_step(self):
        sock = self.connect()
        sock.sendall(b"GET /gen/10?trickle_ms=300&trickle_bytes=4 HTTP/1.1\r\n"
                     b"Host: h\r\n\r\n")
        sock.settimeout(5)
        data = b""
        while b"\r\n\r\n" not in data:
            data += sock.recv(65536)
        start = time.monotonic()
        body = data.split(b"\r\n\r\n", 1)[1]
        while len(body) < 10:
            body += sock.recv(65536)
        elapsed = time.monotonic() - start
        self.assertGreaterEqual(elapsed, 0.6)  # three steps: 4, 4, 2
        self.assertLess(elapsed, 3.0)          # not one byte per step
        self.assertEqual(body, bytes(range(10)))
        for bad in ("0", "x"):
            with self.subTest(trickle_bytes=bad):
                response = self.get("/gen/10?trickle_ms=1&trickle_bytes=" + bad)
                self.assertEqual(response.status, 400)

    def test_stall_sends_part_then_holds_the_connection(self):
        for listener in ("VT_HTTP_PORT", "VT_HTTPS_PORT"):
            with self.subTest(listener=listener):
                sock = self.connect(listener)
                response = self.get("/gen/5000?stall_after=100", sock,
                                    timeout=1.5)
                self.assertIsNone(response.closed)  # neither end nor body
                self.assertEqual(response.body,
                                 bytes(k % 251 for k in range(100)))

    def test_resume_sends_the_rest_once_its_file_exists(self):
        resume = os.path.join(self.state, "dyn", "resume-selftest")
        sock = self.connect()
        sock.sendall(b"GET /b/stall_after=100;resume=resume-selftest/gen/300"
                     b" HTTP/1.1\r\nHost: h\r\n\r\n")
        sock.settimeout(5)
        data = b""
        while b"\r\n\r\n" not in data or len(data.split(b"\r\n\r\n", 1)[1]) < 100:
            data += sock.recv(65536)
        sock.settimeout(0.5)
        with self.assertRaises(socket.timeout):
            sock.recv(1)
        open(resume, "w").close()
        sock.settimeout(5)
        while True:
            piece = sock.recv(65536)
            if not piece:
                break
            data += piece
        self.assertEqual(data.split(b"\r\n\r\n", 1)[1],
                         bytes(k % 251 for k in range(300)))

    def test_redirects(self):
        http = self.ports["VT_HTTP_PORT"]
        cases = [
            # target, status, Location
            ("/b/location=@SELF@/gen/5?probe=self", 302,
             "/b/location=@SELF@/gen/5?probe=self"),
            ("/gen/5?location=6", 302, "6"),
            ("/gen/5?status=307&location=%2Fgen%2F6", 307, "/gen/6"),
            ("/b/status=308;location=http:%2F%2Flocalhost:@HTTP_PORT@%2Fx"
             "/gen/5", 308, "http://localhost:%d/x" % http),
            ("/b/hops=2/gen/5?probe=chain", 302, "/b/hops=1/gen/5?probe=chain"),
            ("/b/status=301;hops=1/gen/5", 301, "/b/status=301;hops=0/gen/5"),
        ]
        sock = self.connect()
        for target, status, location in cases:
            with self.subTest(target=target):
                response = self.get(target, sock)
                self.assertEqual(response.status, status)
                self.assertEqual(response.headers["location"], location)
                self.assertFalse(response.closed)  # kept alive
                self.assertEqual(len(self.logged(target)), 1)
        # The end of a chain is the content with its own status.
        response = self.get("/b/status=301;hops=0/gen/5", sock)
        self.assertEqual((response.status, response.body),
                         (200, bytes(range(5))))
        self.assertNotIn("location", response.headers)
        self.assertEqual(self.get("/gen/5?hops=x").status, 400)

    def test_cut_over_tls_ends_the_stream_mid_body(self):
        sock = self.connect("VT_HTTPS_PORT")
        sock.sendall(b"GET /gen/5000?cut_after=10 HTTP/1.1\r\nHost: h\r\n\r\n")
        sock.settimeout(5)
        data = b""
        try:
            while True:
                chunk = sock.recv(65536)
                if not chunk:
                    break
                data += chunk
        except (ssl.SSLError, ConnectionError):
            pass  # no close_notify: the transport just ends
        self.assertEqual(data.split(b"\r\n\r\n", 1)[1],
                         bytes(k % 251 for k in range(10)))

    # -- TLS, proxy, silent port

    def test_tls_listeners(self):
        response = self.get("/f/x.bin", self.connect("VT_HTTPS_PORT"))
        self.assertEqual(response.body, FILE_BODY)
        with self.assertRaises(ssl.SSLCertVerificationError):
            self.connect("VT_HTTPS_SELF_PORT")

    def test_request_log_keeps_target_and_header_case(self):
        target = "/stats?USERID=a%20b&T[]=%C3%A9"
        self.get(target, headers="X-Mixed-Case: One\r\nx-mixed-case: Two\r\n")
        record = self.logged(target)[-1]
        self.assertEqual(record["listener"], "http")
        self.assertEqual(record["method"], "GET")
        self.assertEqual(record["version"], "HTTP/1.1")
        self.assertEqual(record["headers"]["X-Mixed-Case"], "One, Two")
        self.assertEqual(record["headers"]["Host"], "localhost")

    def test_proxy_forwards_absolute_uri_and_logs_both_sides(self):
        port = self.ports["VT_HTTP_PORT"]
        target = "http://127.0.0.1:%d/f/x.bin?status=202" % port
        sock = self.connect("VT_PROXY_PORT")
        response = self.get(target, sock)
        self.assertEqual((response.status, response.body), (202, FILE_BODY))
        # The client must not reuse the connection: the proxy ends it.
        self.assertEqual(response.headers["connection"], "close")
        self.assertEqual(sock.recv(1), b"")
        self.assertEqual(self.logged(target)[-1]["listener"], "proxy")
        self.assertEqual(self.logged("/f/x.bin?status=202")[-1]["listener"],
                         "http")

    def test_proxy_passes_a_cut_body_through(self):
        port = self.ports["VT_HTTP_PORT"]
        response = self.get("http://localhost:%d/gen/5000?cut_after=50"
                            % port, self.connect("VT_PROXY_PORT"))
        self.assertTrue(response.closed)
        self.assertEqual(len(response.body), 50)

    def test_proxy_connect_tunnels_tls(self):
        port = self.ports["VT_HTTPS_PORT"]
        sock = self.connect("VT_PROXY_PORT")
        sock.sendall(("CONNECT localhost:%d HTTP/1.1\r\nHost: localhost:%d"
                      "\r\n\r\n" % (port, port)).encode())
        self.assertEqual(read_response(sock, no_body=True).status, 200)
        tunnel = self.tls.wrap_socket(sock, server_hostname="localhost")
        self.addCleanup(tunnel.close)
        response = self.get("/f/x.bin?status=203", tunnel)
        self.assertEqual((response.status, response.body), (203, FILE_BODY))
        connect = self.logged("localhost:%d" % port)[-1]
        self.assertEqual((connect["listener"], connect["method"]),
                         ("proxy", "CONNECT"))
        self.assertEqual(self.logged("/f/x.bin?status=203")[-1]["listener"],
                         "https")

    def test_proxy_reaches_only_this_machine(self):
        for request in ("CONNECT example.org:443 HTTP/1.1\r\n\r\n",
                        "GET http://example.org/ HTTP/1.1\r\n\r\n"):
            with self.subTest(request=request):
                sock = self.connect("VT_PROXY_PORT")
                sock.sendall(request.encode())
                self.assertEqual(read_response(sock).status, 403)

    def test_silent_port_never_answers(self):
        sock = self.connect("VT_SILENT_PORT")
        sock.sendall(b"GET / HTTP/1.1\r\nHost: h\r\n\r\n")
        sock.settimeout(1.0)
        with self.assertRaises(socket.timeout):
            sock.recv(1)

    def test_zz_sigterm_ends_the_server_promptly(self):
        held = self.connect()
        held.sendall(b"GET /gen/100?stall_after=1 HTTP/1.1\r\nHost: h\r\n\r\n")
        start = time.monotonic()
        self.server.send_signal(signal.SIGTERM)
        self.assertEqual(self.server.wait(timeout=5), 0)
        self.assertLess(time.monotonic() - start, 2.0)
        self.assertFalse(os.path.exists(os.path.join(self.state, "ready")))


def read_to_end(sock, timeout=5.0):
    sock.settimeout(timeout)
    data = b""
    while True:
        chunk = sock.recv(65536)
        if not chunk:
            return data
        data += chunk


if __name__ == "__main__":
    unittest.main()
