#!/usr/bin/env python3
"""A small web server for the manager's tests.

Usage: http_server.py PORT_FILE LOG_FILE

Listens on 127.0.0.1 at a free port, writes the port to PORT_FILE and one line
"PATH<TAB>AGENT" per request to LOG_FILE. Icons: ico_0007.bmp and ico_0009.bmp
are answered with a small bitmap, ico_0008.bmp sends part of its body and
then stalls, everything else under /update/ gets a 404 page. Any other path
is answered with an empty 200.
"""
import http.server
import sys
import time

port_file, log_file = sys.argv[1], sys.argv[2]
ICON = b"BM" + bytes(range(64))


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        with open(log_file, "a") as log:
            log.write("%s\t%s\n" % (self.path, self.headers.get("User-Agent", "")))
        if self.path in ("/update/ico_0007.bmp", "/update/ico_0009.bmp"):
            self.answer(200, ICON)
        elif self.path == "/update/ico_0008.bmp":
            self.send_response(200)
            self.send_header("Content-Length", "4096")
            self.end_headers()
            self.wfile.write(ICON[:16])
            self.wfile.flush()
            time.sleep(60)
        elif self.path.startswith("/update/"):
            self.answer(404, b"<html><body>Not Found</body></html>")
        else:
            self.answer(200, b"")

    def answer(self, status, body):
        self.send_response(status)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
with open(port_file + ".part", "w") as f:
    f.write(str(server.server_address[1]))
import os
os.rename(port_file + ".part", port_file)
server.serve_forever()
