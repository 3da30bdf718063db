# Lays out the Windows folder and zips it (cmake -P; windows_zip.cmake gives
# the paths). Everything sits beside the program, where Windows looks for a
# program's libraries first and Qt for its plugin folders.

set(folder ${WORK_DIR}/${NAME})
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${folder}/platforms ${folder}/styles ${folder}/licenses)

file(COPY ${PROGRAM} ${LIBRARIES} DESTINATION ${folder})
file(COPY ${PLATFORM_PLUGIN} DESTINATION ${folder}/platforms)
file(COPY ${STYLE_PLUGIN} DESTINATION ${folder}/styles)

# Debian's MinGW libraries carry their symbols: 24 MB for libstdc++ alone.
file(GLOB_RECURSE binaries ${folder}/*.exe ${folder}/*.dll)
foreach(binary IN LISTS binaries)
    execute_process(COMMAND ${STRIP} --strip-unneeded ${binary} COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# Windows' own editors expect CRLF line ends.
function(copy_text from to)
    file(READ ${from} text)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${to} "${text}")
endfunction()

# The room page as it is in the source: a browser reads it from web\room.html.
file(COPY ${WEB}/ DESTINATION ${folder}/web)

copy_text(${LICENSE} ${folder}/LICENSE.txt)
copy_text(${README} ${folder}/README.txt)
# Qt is used under the LGPL 3; where its source comes from is noted with it.
copy_text(${QT_LICENSES}/LGPL-3.0-only.txt ${folder}/licenses/Qt-LGPL-3.0.txt)
copy_text(${QT_LICENSES}/SOURCE.txt ${folder}/licenses/Qt-source.txt)
# The MinGW run-time libraries: GCC's (GPL 3 with the GCC Runtime Library
# Exception) and winpthreads (MIT), as Debian states them.
copy_text(/usr/share/doc/gcc-mingw-w64-base/copyright ${folder}/licenses/MinGW-gcc-runtime.txt)
copy_text(/usr/share/doc/mingw-w64-x86-64-dev/copyright ${folder}/licenses/MinGW-w64-winpthreads.txt)
# libmosquitto (EPL 2.0 or EDL 1.0) and OpenSSL (Apache 2.0), with where
# their source comes from.
if(EXAM_LINK)
    file(GLOB texts ${EXAM_LINK}/licenses/*.txt)
    foreach(text IN LISTS texts)
        get_filename_component(name ${text} NAME)
        copy_text(${text} ${folder}/licenses/${name})
    endforeach()
endif()

# Fixed time stamps, so an unchanged build gives the same zip.
execute_process(
    COMMAND ${CMAKE_COMMAND} -E tar cf ${OUTPUT} --format=zip "--mtime=2026-01-01 00:00:00 UTC" ${NAME}
    WORKING_DIRECTORY ${WORK_DIR}
    COMMAND_ERROR_IS_FATAL ANY)
