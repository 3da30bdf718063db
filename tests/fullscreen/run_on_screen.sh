#!/usr/bin/env bash
# run_on_screen.sh WIDTHxHEIGHT COMMAND [ARGS...]: runs a Qt program on a
# private virtual X screen of that size, with the environment a desktop
# terminal, a bare console and CI would otherwise give differently pinned
# (by the end-to-end harness).
size=$1
shift
E2E_SCREEN=${size}x24
source "$(dirname "$0")/../e2e/harness.sh"
e2e_start_display
export SCREEN_SIZE=$size
"$@"
