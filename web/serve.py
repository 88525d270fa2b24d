"""Serves the web page's folder on 127.0.0.1 over http (WebAssembly does not
load from file://) and prints the address.

    python3 -m web.serve [FOLDER] [--port N]    (from the tree's top; FOLDER build/web)

Port 0 (the default is 8024) takes any free one. Ctrl-C stops it.
"""

import argparse
import functools
import http.server
import os
import sys
import threading

# Types a browser insists on: WebAssembly is compiled while it streams in
# only as application/wasm.
TYPES = {".wasm": "application/wasm", ".js": "text/javascript", ".jsdos": "application/zip"}


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES)

    def end_headers(self):
        # A rebuilt site shows at the next load.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        if self.server.quiet:
            return
        super().log_message(format, *args)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    quiet = False


def make_server(folder: str, port: int = 0, quiet: bool = False) -> Server:
    """A server for `folder` on 127.0.0.1, not yet serving."""
    if not os.path.isfile(os.path.join(folder, "index.html")):
        raise SystemExit(f"serve.py: {folder} holds no index.html: build it first (make web)")
    server = Server(("127.0.0.1", port), functools.partial(Handler, directory=folder))
    server.quiet = quiet
    return server


def address(server: Server) -> str:
    host, port = server.server_address[:2]
    return f"http://{host}:{port}/"


def serve_in_background(folder: str, quiet: bool = True) -> tuple[Server, threading.Thread]:
    """For tests: a server on a free port, serving in a thread until
    server.shutdown()."""
    server = make_server(folder, 0, quiet)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    return server, thread


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder", nargs="?", default=os.path.join("build", "web"))
    parser.add_argument("--port", type=int, default=8024)
    arguments = parser.parse_args()
    server = make_server(os.path.abspath(arguments.folder), arguments.port)
    print(f"Serving {arguments.folder}/ at {address(server)} (Ctrl-C stops it)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    sys.exit(main())
