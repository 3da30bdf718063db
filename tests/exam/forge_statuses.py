#!/usr/bin/python3
"""A pupil's burst: COUNT retained statuses under made-up screen names of
one room account, in one MQTT 3.1.1 connection to a loopback broker, as fast
as the broker takes them.

usage: forge_statuses.py PORT ACCOUNT PASSWORD TOPIC_PREFIX COUNT PAYLOAD
       each status goes to TOPIC_PREFIX<n>, n from 1 to COUNT"""

import socket
import sys


def length(n):
    out = bytearray()
    while True:
        byte, n = n % 128, n // 128
        out.append(byte | (0x80 if n else 0))
        if not n:
            return bytes(out)


def text(s):
    data = s.encode()
    return len(data).to_bytes(2, "big") + data


def packet(kind, body):
    return bytes([kind]) + length(len(body)) + body


def main():
    if len(sys.argv) != 7:
        sys.exit(__doc__)
    port, account, password, prefix, count, payload = sys.argv[1:]
    with socket.create_connection(("127.0.0.1", int(port)), timeout=10) as s:
        connect = text("MQTT") + bytes([4, 0xC2]) + (30).to_bytes(2, "big")
        connect += text("forger") + text(account) + text(password)
        s.sendall(packet(0x10, connect))
        ack = s.recv(4)
        if len(ack) != 4 or ack[3] != 0:
            sys.exit(f"the broker refused the connection: {ack!r}")
        burst = b"".join(packet(0x31, text(f"{prefix}{n}") + payload.encode())
                         for n in range(1, int(count) + 1))
        s.sendall(burst + packet(0xE0, b""))


if __name__ == "__main__":
    main()
