# The Windows MSI: the folder of the Windows zip (windows_zip.cmake), installed
# per machine into Program Files by Windows Installer. Built with wixl from
# Debian's msitools, as <build>/talvenor-countdown-<version>-x64.msi, with
# every build that makes the zip.
#
# talvenor_windows_msi(OUTPUT VERSION): the rule that builds an MSI of the
# zip's folder under another version, for the upgrade tests.

find_program(TALVENOR_WIXL NAMES wixl)
find_program(TALVENOR_MSIBUILD NAMES msibuild)
find_program(TALVENOR_MSIINFO NAMES msiinfo)
find_package(Python3 COMPONENTS Interpreter)
if(NOT TALVENOR_WIXL OR NOT TALVENOR_MSIBUILD OR NOT TALVENOR_MSIINFO OR NOT Python3_FOUND)
    message(STATUS "No wixl and msibuild (Debian's wixl and msitools): the MSI is left out")
    return()
endif()

function(talvenor_windows_msi output version)
    get_filename_component(name ${output} NAME_WLE)
    # One product code per version, derived from the upgrade code: a rebuild
    # of a version installed on a PC is that product again, never a second
    # one beside it.
    string(UUID product_code NAMESPACE 935C9B33-E212-43E5-8B0C-6D7EFC8AB935
           NAME "talvenor-countdown ${version}" TYPE SHA1 UPPER)
    add_custom_command(
        OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND}
            -DWIXL=${TALVENOR_WIXL}
            -DPYTHON=${Python3_EXECUTABLE}
            -DFOLDER=${CMAKE_BINARY_DIR}/windows_zip/${TALVENOR_ZIP_NAME}
            -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/${name}
            -DOUTPUT=${output}
            -DVERSION=${version}
            -DPRODUCT_CODE=${product_code}
            "-DMANUFACTURER=The Talvenor Countdown developers"
            -DHELP_LINK=http://${TALVENOR_WEB_HOST}/
            -DICON=${PROJECT_SOURCE_DIR}/resources/icon.ico
            -DPACKAGING=${PROJECT_SOURCE_DIR}/cmake/packaging
            -P ${PROJECT_SOURCE_DIR}/cmake/packaging/windows_msi_make.cmake
        DEPENDS ${TALVENOR_ZIP}
                ${PROJECT_SOURCE_DIR}/cmake/packaging/windows_msi_make.cmake
                ${PROJECT_SOURCE_DIR}/cmake/packaging/talvenor-countdown.wxs
                ${PROJECT_SOURCE_DIR}/cmake/packaging/msi_files.py
                ${PROJECT_SOURCE_DIR}/cmake/packaging/msi_finish.py
                ${PROJECT_SOURCE_DIR}/resources/icon.ico
        COMMENT "Building ${name}.msi"
        VERBATIM)
endfunction()

set(TALVENOR_MSI ${CMAKE_BINARY_DIR}/talvenor-countdown-${PROJECT_VERSION}-x64.msi)
talvenor_windows_msi(${TALVENOR_MSI} ${PROJECT_VERSION})
add_custom_target(windows_msi ALL DEPENDS ${TALVENOR_MSI})
