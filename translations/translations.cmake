# The program's texts in other languages, compiled from the .ts files here
# (scripts/translations refreshes them from the sources) and built into the
# app library's resources as :/i18n/talvenor_<language>.qm (included by
# app/CMakeLists.txt). English has
# only its plural forms here; its other texts are the sources themselves.
set(TALVENOR_TS_FILES ${CMAKE_CURRENT_LIST_DIR}/talvenor_en.ts
                      ${CMAKE_CURRENT_LIST_DIR}/talvenor_zh_TW.ts)

# A cross build takes lrelease from the build machine's Qt (QT_HOST_PATH);
# without it the program builds and runs in English only.
find_package(Qt6 6.4 QUIET OPTIONAL_COMPONENTS LinguistTools)
if(NOT TARGET Qt6::lrelease)
    message(WARNING "Qt's lrelease (Qt6LinguistTools) is missing: the program is built in English only")
    return()
endif()

qt_add_lrelease(app TS_FILES ${TALVENOR_TS_FILES} QM_FILES_OUTPUT_VARIABLE qm_files)

# Qt's own texts (--help's headings) for the program's languages, carried in
# the Windows program, whose folder has no Qt translations folder. The Qt
# built for Windows has none: the build machine's Qt of the same version has.
if(WIN32)
    if(QT_HOST_PATH)
        set(qt_translations "${QT_HOST_PATH}/share/qt6/translations")
    else()
        set(qt_translations "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_TRANSLATIONS}")
    endif()
    foreach(ts IN LISTS TALVENOR_TS_FILES)
        string(REGEX MATCH "talvenor_(.*)\\.ts$" unused "${ts}")
        set(qt_qm "${qt_translations}/qtbase_${CMAKE_MATCH_1}.qm")
        if(EXISTS "${qt_qm}")
            configure_file("${qt_qm}" "${CMAKE_CURRENT_BINARY_DIR}/qtbase_${CMAKE_MATCH_1}.qm" COPYONLY)
            list(APPEND qm_files "${CMAKE_CURRENT_BINARY_DIR}/qtbase_${CMAKE_MATCH_1}.qm")
        endif()
    endforeach()
endif()

# Uncompressed: a translator reads its file in place instead of unpacking a copy.
qt_add_resources(app talvenor_translations PREFIX /i18n BASE ${CMAKE_CURRENT_BINARY_DIR}
                 OPTIONS --no-compress FILES ${qm_files})
