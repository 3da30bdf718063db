#!/usr/bin/env bash
# The page's pure parts in node's test runner: the messages, the clock
# offset, what a screen shows, the room's rules of the link. Exits 77
# (skip) without node.
command -v node >/dev/null || { echo "web: node not installed, skipping"; exit 77; }
cd "$(dirname "$0")" && exec node --test protocol_test.js room_link_test.js room_face_test.js
