#!/usr/bin/env python3
"""Serves the built web app on 127.0.0.1 as a real host does: a file that has a precompressed .br or
.gz beside it goes out as that, with its Content-Encoding, to a browser that accepts it (Brotli
first, the smaller one), and Vary: Accept-Encoding.
Usage: serve.py DIR PORT"""
import email.utils
import functools
import http.server
import os
import sys

TYPES = {".wasm": "application/wasm", ".webmanifest": "application/manifest+json", ".data": "application/octet-stream",
         ".js": "text/javascript"}


# The packed copies a file may have beside it, best first.
PACKED = (("br", ".br"), ("gzip", ".gz"))


def accepted(header):
    """The codings an Accept-Encoding header takes (a q of 0 refuses one; * takes any other)."""
    taken, refused, star = set(), set(), False
    for part in (header or "").split(","):
        name, _, params = part.strip().partition(";")
        name = name.strip().lower()
        q = 1.0
        for p in params.split(";"):
            key, _, value = p.strip().partition("=")
            if key.strip().lower() == "q":
                try:
                    q = float(value)
                except ValueError:
                    q = 0.0
        if not name:
            continue
        if name == "*":
            star = q > 0
        elif q > 0:
            taken.add(name)
        else:
            refused.add(name)
    return lambda coding: coding in taken or (star and coding not in refused)


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}

    def end_headers(self):
        # Each build replaces the files: a browser asks again, and an unchanged file costs a 304.
        if not self._headers_buffer or b"Cache-Control" not in b"".join(self._headers_buffer):
            self.send_header("Cache-Control", "no-cache")
        # A file that has packed copies differs by what the browser accepts, whichever went out.
        if getattr(self, "varies", False):
            self.send_header("Vary", "Accept-Encoding")
        super().end_headers()

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        self.varies = any(os.path.isfile(path + ext) for _, ext in PACKED)
        takes = accepted(self.headers.get("Accept-Encoding"))
        choice = next(((coding, path + ext) for coding, ext in PACKED
                       if takes(coding) and os.path.isfile(path + ext)), None)
        if not (choice and os.path.isfile(path)):
            return super().send_head()
        coding, packed = choice
        modified = os.stat(path).st_mtime
        since = self.headers.get("If-Modified-Since")
        if since:
            try:
                if email.utils.parsedate_to_datetime(since).timestamp() >= int(modified):
                    self.send_response(304)
                    self.send_header("Last-Modified", self.date_time_string(modified))
                    self.end_headers()
                    return None
            except (TypeError, ValueError):
                pass
        f = open(packed, "rb")
        self.send_response(200)
        self.send_header("Last-Modified", self.date_time_string(modified))
        self.send_header("Cache-Control", "no-cache")
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", coding)
        self.send_header("Content-Length", str(os.fstat(f.fileno()).st_size))
        self.end_headers()
        return f


def main():
    folder, port = sys.argv[1], int(sys.argv[2])
    handler = functools.partial(Handler, directory=folder)
    with http.server.ThreadingHTTPServer(("127.0.0.1", port), handler) as server:
        server.serve_forever()


if __name__ == "__main__":
    main()
