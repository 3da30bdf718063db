# The Debian package: `cpack -G DEB` in the build folder (scripts/package does
# it) makes talvenor-countdown_<version>_amd64.deb from the files of
# `cmake --install`, with Debian's copyright and changelog files beside them.

set(TALVENOR_MAINTAINER "Talvenor Countdown developers <countdown@${TALVENOR_WEB_HOST}>")
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/talvenor-countdown)

# The banner's face is a cut of AR PL UKai TW (resources/banner_kai.ttf): its
# licence goes into the copyright file as Debian writes texts there, every
# line indented by one space and an empty line as " .".
file(READ ${PROJECT_SOURCE_DIR}/resources/ARPHICPL.TXT arphic_licence)
string(STRIP "${arphic_licence}" arphic_licence)
string(REPLACE "\n" "\n " arphic_licence " ${arphic_licence}")
# Twice: a match takes the line end that a following empty line starts with.
string(REGEX REPLACE "\n [ \t]*(\n|$)" "\n .\\1" arphic_licence "${arphic_licence}")
string(REGEX REPLACE "\n [ \t]*(\n|$)" "\n .\\1" arphic_licence "${arphic_licence}")
set(TALVENOR_ARPHIC_LICENCE "${arphic_licence}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/copyright.in
               ${CMAKE_CURRENT_BINARY_DIR}/debian/copyright @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in
               ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog @ONLY)
# Debian wants the changelog compressed, reproducibly (no name or time stamp).
find_program(GZIP_PROGRAM gzip REQUIRED)
execute_process(
    COMMAND ${GZIP_PROGRAM} -9nf ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog
    COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/debian/copyright
              ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.gz
        DESTINATION ${doc_dir})

# The room page, to serve from a school's web server or open from the disk
# (docs/ROOM_PAGE.md).
install(DIRECTORY ${PROJECT_SOURCE_DIR}/web/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/talvenor-countdown/web)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME talvenor-countdown)
set(CPACK_PACKAGE_VENDOR "The Talvenor Countdown developers")
set(CPACK_PACKAGE_CONTACT "${TALVENOR_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "classroom countdown timer")
set(CPACK_PACKAGE_DESCRIPTION
    "A countdown timer for the classroom projector: set 1 to 180 minutes, press
START and the time left shows in large digits, counted against the wall
clock. The digits change colour with a sound at 15 and at 5 minutes left, and
the end is signalled five times. The run can be paused, resumed and reset.")
set(CPACK_PACKAGE_HOMEPAGE_URL "http://${TALVENOR_WEB_HOST}/")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Libraries as the binary links them; besides those, what it loads by name:
# the sound library, Qt's X11 platform plugin, the faces the layout falls
# back on (see platform/fonts_linux.cpp; the banner's is carried by the
# program) and the event sounds of the freedesktop theme.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, libcanberra0, fonts-liberation, fonts-dejavu-core, fonts-wine, sound-theme-freedesktop")
# Sounds go through the desktop's sound server where there is one; Qt's own
# texts (--help's headings) follow the program's in the user's language. On a
# Wayland session (Debian's GNOME, KDE Plasma) Qt's Wayland plugin shows the
# window natively; without it the program runs on Xwayland, which works too,
# but leaves placing, scaling and idle inhibiting to the X11 emulation.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libcanberra-pulse, qt6-wayland, qt6-translations-l10n")
include(CPack)
