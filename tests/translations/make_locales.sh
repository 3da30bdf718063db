#!/usr/bin/env bash
# make_locales.sh FOLDER LOCALE...: compiles each locale ("zh_TW.UTF-8") from
# glibc's sources into FOLDER, for the tests that run under LOCPATH=FOLDER, so
# that they need no locale generated for the whole machine. A locale already
# there is kept.
set -euo pipefail
folder=$1
shift
mkdir -p "$folder"
for name in "$@"; do
    [ -f "$folder/$name/LC_MESSAGES/SYS_LC_MESSAGES" ] && continue
    rm -rf "$folder/$name"
    localedef -i "${name%%.*}" -f "${name#*.}" "$folder/$name"
done
for name in "$@"; do
    [ "$(LOCPATH=$folder LC_ALL=$name locale charmap)" = UTF-8 ] ||
        { echo "the locale $name did not take" >&2; exit 1; }
done
