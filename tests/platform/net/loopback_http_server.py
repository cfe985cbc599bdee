"""A small HTTP server on 127.0.0.1 for the network tests.

Prints its port on the first line of stdout, then serves until its stdin
closes (the test process went away) or five minutes have passed. A line
"release KEY" on stdin lets the /hold?key=KEY requests answer, now and later.

Endpoints (the query is ignored unless stated):
  /echo...           200 with Content-Length; body "METHOD TARGET", headers
                     X-Request-Content-Type and X-Request-Body-Length
  /bytes             200 with Content-Length; 1024 bytes 0..255 repeated
  /text              200 with Content-Length; a UTF-8 text
  /missing           404 with Content-Length
  /nolength          200 without Content-Length, ended by closing
  /missing-nolength  404 without Content-Length
  /brokenlength      200 announcing 100 bytes, sending 10, then closing
  /upload            200 with Content-Length; describes the multipart form
  /redirect?to=URL   302 to URL
  /hold?key=KEY      200 once "release KEY" has arrived (at most 20 s)
"""
import email.parser
import email.policy
import hashlib
import http.server
import os
import sys
import threading
import urllib.parse

holds = {}
holds_lock = threading.Lock()


def hold_event(key):
    with holds_lock:
        return holds.setdefault(key, threading.Event())


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def answer(self, status, body, content_length=True, extra=None):
        self.send_response(status)
        for name, value in (extra or {}).items():
            self.send_header(name, value)
        if content_length:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def request_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def describe_form(self, body):
        content_type = self.headers.get("Content-Type", "")
        message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(
            b"Content-Type: " + content_type.encode() + b"\r\n\r\n" + body)
        parts = []
        for part in message.iter_parts():
            payload = part.get_payload(decode=True) or b""
            parts.append("name=%s;filename=%s;type=%s;size=%d;md5=%s" % (
                part.get_param("name", header="content-disposition"),
                part.get_filename(), part.get_content_type(), len(payload),
                hashlib.md5(payload).hexdigest().upper()))
        return ("target=%s\n" % self.path + "\n".join(parts)).encode()

    def route(self):
        body = self.request_body() if self.command == "POST" else b""
        path = urllib.parse.urlsplit(self.path).path
        if path.startswith("/echo"):
            self.answer(200, ("%s %s" % (self.command, self.path)).encode(), extra={
                "X-Request-Content-Type": self.headers.get("Content-Type", ""),
                "X-Request-Body-Length": str(len(body))})
        elif path == "/bytes":
            self.answer(200, bytes(range(256)) * 4)
        elif path == "/text":
            self.answer(200, "pizza \u62ab\u8428 ok".encode())
        elif path == "/missing":
            self.answer(404, b"no such file")
        elif path == "/nolength":
            self.answer(200, b"body without a length", content_length=False)
        elif path == "/missing-nolength":
            self.answer(404, b"gone", content_length=False)
        elif path == "/brokenlength":
            self.send_response(200)
            self.send_header("Content-Length", "100")
            self.end_headers()
            self.wfile.write(b"0123456789")
            self.wfile.flush()
            self.close_connection = True
        elif path == "/upload":
            self.answer(200, self.describe_form(body))
        elif path == "/redirect":
            query = urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query)
            self.answer(302, b"", extra={"Location": query["to"][0]})
        elif path == "/hold":
            query = urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query)
            hold_event(query.get("key", [""])[0]).wait(20)
            self.answer(200, b"released")
        else:
            self.answer(400, b"unknown path")

    do_GET = route
    do_POST = route


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A client that gave up on its request (the abort tests) is expected.
        if not isinstance(sys.exc_info()[1], ConnectionError):
            super().handle_error(request, client_address)


def watch_stdin():
    for line in sys.stdin:
        words = line.split()
        if len(words) == 2 and words[0] == "release":
            hold_event(words[1]).set()
    os._exit(0)


def main():
    server = Server(("127.0.0.1", 0), Handler)
    print(server.server_address[1], flush=True)
    threading.Thread(target=watch_stdin, daemon=True).start()
    threading.Timer(300, lambda: os._exit(0)).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
