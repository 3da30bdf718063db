# A Wine prefix of a test's own, set up as a Windows classroom PC would be for
# the program (bash, sourced). Wine has none of the layout's faces; the prefix
# gets look-alikes through Wine's font-replacement keys, so the program asks
# for its faces by their Windows names, as on Windows.
#
#   wine_prefix_make DIR   creates the prefix in DIR and exports WINEPREFIX;
#                          needs DISPLAY; WINE_DLL_DIRS (colon-separated Linux
#                          folders) become the Windows search path
#   wine_prefix_stop       ends the prefix's Wine processes

# No Mono or Gecko: Wine would offer to download them.
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEDEBUG=${WINEDEBUG:--all}

# Wine passes no QT_* variable of Linux to a Windows program, except in the
# form WINEQT_*: the test's settings for Qt go through that way.
wine_pass_qt_settings() {
    local name
    for name in $(compgen -e); do
        [[ $name == QT_* ]] && export "WINE$name=${!name}"
    done
    # Qt writes its messages (Qt Test's results among them) to the debugger
    # channel unless told to use standard error.
    export WINEQT_FORCE_STDERR_LOGGING=1
}

wine_prefix_make() {
    export WINEPREFIX=$1
    mkdir -p "$WINEPREFIX"
    local dir windows_path=""
    local IFS=:
    for dir in ${WINE_DLL_DIRS:-}; do
        windows_path+="Z:${dir//\//\\};"
    done
    unset IFS
    export WINEPATH=$windows_path
    wineboot --init >"$WINEPREFIX/../wineboot.log" 2>&1 || return 1
    # Debian's Wine finds its own fonts (Tahoma among them) only in the prefix.
    cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
    local reg=$WINEPREFIX/../fonts.reg
    cat >"$reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"Times New Roman"="Liberation Serif"
"DFKai-SB"="AR PL UKai TW"
"Ebrima"="DejaVu Sans"
REG
    wine regedit /S "$(winepath -w "$reg" 2>/dev/null)" >/dev/null 2>&1 || return 1
    wineserver -w
}

wine_prefix_stop() {
    [ -n "${WINEPREFIX:-}" ] && wineserver -k >/dev/null 2>&1
    return 0
}
