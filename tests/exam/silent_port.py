#!/usr/bin/python3
"""A loopback port that never answers, for the connection tests. Prints its
port number on the first line, then "taken SECONDS" for each connection it
takes (SECONDS since it started), until it is ended.

usage: silent_port.py full|mute

  full  its queue of connections is full, so the system drops the first
        packet of every new connection, as a switched-off host does;
  mute  it takes each connection and never says a word."""

import socket
import sys
import time


def main():
    if len(sys.argv) != 2 or sys.argv[1] not in ("full", "mute"):
        sys.exit(__doc__)
    started = time.monotonic()
    server = socket.socket()
    server.bind(("127.0.0.1", 0))
    port = server.getsockname()[1]
    kept = []
    if sys.argv[1] == "full":
        # A backlog of 0 holds one connection; the one after it is dropped.
        server.listen(0)
        for _ in range(2):
            client = socket.socket()
            client.setblocking(False)
            client.connect_ex(("127.0.0.1", port))
            kept.append(client)
        print(port, flush=True)
        while True:
            time.sleep(60)
    server.listen(16)
    print(port, flush=True)
    while True:
        connection, _ = server.accept()
        kept.append(connection)
        print("taken %.1f" % (time.monotonic() - started), flush=True)


if __name__ == "__main__":
    main()
