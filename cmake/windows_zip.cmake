# The Windows zip of a MinGW build: one folder that a teacher unzips and runs,
# with the program, the Qt libraries and plugins it loads, the MinGW run-time
# libraries, libmosquitto with OpenSSL where the build has them, the room
# page (web\), and the licences. Made with every build, as
# <build>/talvenor-countdown-<version>-windows-x64.zip.

set(TALVENOR_ZIP_NAME talvenor-countdown-${PROJECT_VERSION}-windows-x64)
set(TALVENOR_ZIP ${CMAKE_BINARY_DIR}/${TALVENOR_ZIP_NAME}.zip)

find_program(TALVENOR_MINGW_STRIP NAMES x86_64-w64-mingw32-strip REQUIRED)

set(qt_plugins ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS})
file(GLOB_RECURSE web_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/web/*)
add_custom_command(
    OUTPUT ${TALVENOR_ZIP}
    COMMAND ${CMAKE_COMMAND}
        -DNAME=${TALVENOR_ZIP_NAME}
        -DWORK_DIR=${CMAKE_BINARY_DIR}/windows_zip
        -DOUTPUT=${TALVENOR_ZIP}
        -DSTRIP=${TALVENOR_MINGW_STRIP}
        -DPROGRAM=$<TARGET_FILE:talvenor-countdown>
        "-DLIBRARIES=$<TARGET_FILE:Qt6::Core>;$<TARGET_FILE:Qt6::Gui>;$<TARGET_FILE:Qt6::Widgets>;${TALVENOR_MINGW_RUNTIME};${TALVENOR_EXAM_LINK_DLLS}"
        -DEXAM_LINK=${TALVENOR_WINDOWS_MOSQUITTO}
        -DPLATFORM_PLUGIN=${qt_plugins}/platforms/qwindows.dll
        -DSTYLE_PLUGIN=${qt_plugins}/styles/qwindowsvistastyle.dll
        -DLICENSE=${PROJECT_SOURCE_DIR}/LICENSE
        -DQT_LICENSES=${QT6_INSTALL_PREFIX}/licenses
        -DREADME=${PROJECT_SOURCE_DIR}/resources/windows-readme.txt
        -DWEB=${PROJECT_SOURCE_DIR}/web
        -P ${CMAKE_CURRENT_LIST_DIR}/windows_zip_make.cmake
    DEPENDS talvenor-countdown ${CMAKE_CURRENT_LIST_DIR}/windows_zip_make.cmake ${TALVENOR_EXAM_LINK_DLLS} ${web_files}
            ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/resources/windows-readme.txt
    COMMENT "Packing ${TALVENOR_ZIP_NAME}.zip"
    VERBATIM)
add_custom_target(windows_zip ALL DEPENDS ${TALVENOR_ZIP})
