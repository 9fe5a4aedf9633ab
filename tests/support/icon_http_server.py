#!/usr/bin/env python3
"""A web site on loopback for the icon discovery tests.

Serves the files under --root ("index.html" for a path ending in "/"). routes.json in that folder (read again on
every request) gives paths a behaviour of their own:
  {"/a": {"status": 302, "location": "/b"},
   "/gone": {"status": 404, "file": "page.html"},
   "/slow.png": {"stall": "before"},            # never answers
   "/half.png": {"stall": "body", "file": "x.png"},  # headers, half the body, then nothing
   "/drip": {"stall": "trickle", "every": 0.5}}     # headers, then one byte every 0.5 s for ever
Every request is appended to --log as one JSON line (method, path, host,
user_agent) before it is answered. Prints "PORT <n>" once it listens.
"""
import argparse
import json
import os
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

FOREVER = threading.Event()  # never set: a stalled answer waits on it


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--log", required=True)
    args = parser.parse_args()
    log_lock = threading.Lock()

    class Handler(BaseHTTPRequestHandler):
        def log_message(self, *unused):
            pass

        def routes(self):
            try:
                with open(os.path.join(args.root, "routes.json"), encoding="utf-8") as f:
                    return json.load(f)
            except (OSError, ValueError):
                return {}

        def body_of(self, name):
            if name.endswith("/"):
                name += "index.html"
            path = os.path.realpath(os.path.join(args.root, name.lstrip("/")))
            if not path.startswith(os.path.realpath(args.root) + os.sep) or not os.path.isfile(path):
                return None
            with open(path, "rb") as f:
                return f.read()

        def do_GET(self):
            with log_lock, open(args.log, "a", encoding="utf-8") as f:
                f.write(json.dumps({"method": "GET", "path": self.path,
                                    "host": self.headers.get("Host", ""),
                                    "user_agent": self.headers.get("User-Agent", "")}) + "\n")
            path = self.path.split("?", 1)[0]
            rule = self.routes().get(self.path) or self.routes().get(path) or {}
            if rule.get("stall") == "before":
                FOREVER.wait(600)
                return
            if rule.get("stall") == "trickle":
                self.send_response(200)
                self.send_header("Content-Type", "text/html")
                self.end_headers()
                try:
                    while not FOREVER.wait(float(rule.get("every", 0.5))):
                        self.wfile.write(b" ")
                        self.wfile.flush()
                except OSError:
                    pass
                return
            status = rule.get("status", 200)
            body = self.body_of(rule.get("file", path))
            if body is None and "file" not in rule and status == 200:
                status, body = 404, b"not here"
            body = body or b""
            self.send_response(status)
            if "location" in rule:
                self.send_header("Location", rule["location"])
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            if rule.get("stall") == "body":
                self.wfile.write(body[: len(body) // 2])
                self.wfile.flush()
                FOREVER.wait(600)
                return
            self.wfile.write(body)

    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
