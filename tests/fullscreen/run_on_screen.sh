#!/usr/bin/env bash
# run_on_screen.sh WIDTHxHEIGHT COMMAND [ARGS...]: runs a Qt program on a
# private virtual X screen of that size, with the environment a desktop
# terminal, a bare console and CI would otherwise give differently pinned.
size=$1
shift
E2E_SCREEN=${size}x24
source "$(dirname "$0")/../e2e/harness.sh"
e2e_start_display
export QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=1 HOME=$E2E_DIR SCREEN_SIZE=$size
unset QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR QT_ENABLE_HIGHDPI_SCALING \
    QT_FONT_DPI QT_STYLE_OVERRIDE QT_QPA_PLATFORMTHEME
"$@"
