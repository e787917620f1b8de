#!/usr/bin/env python3
"""Serves a folder on 127.0.0.1 and prints the address with the port it chose.

The pages' modules are .wasm files, which browsers compile as they arrive only when they
come as application/wasm; Python's default table has no such entry on every system.
"""
import argparse
import functools
import http.server
import os
import sys

# The pages a person opens, each announced with its address.
PAGES = [("index.html", "the demo"), ("effect.html", "the effect page"),
         ("embed-example.html", "the embedding example")]


class PageHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}

    def log_message(self, format, *args):
        pass


def serve(folder, port, announce=print):
    handler = functools.partial(PageHandler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    announce(f"serving {folder} at http://127.0.0.1:{server.server_address[1]}/", flush=True)
    return server


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("folder")
    parser.add_argument("--port", type=int, default=0)
    options = parser.parse_args()
    server = serve(options.folder, options.port)
    address = f"http://127.0.0.1:{server.server_address[1]}/"
    for page, what in PAGES:
        if os.path.exists(os.path.join(options.folder, page)):
            print(f"  {what}: {address}{page}", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        return 0
    return 0


if __name__ == "__main__":
    sys.exit(main())
