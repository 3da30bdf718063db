# The Windows build with MinGW-w64 (cmake/mingw-w64.cmake): the run-time
# libraries the program needs beside it, the zip and the MSI, and the tests
# run under Wine when the build is a cross build.

# The run-time libraries as this compiler links them.
set(TALVENOR_MINGW_RUNTIME "")
set(runtime_dirs "")
foreach(dll IN ITEMS libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(path "${path}" ABSOLUTE)
    if(NOT EXISTS "${path}")
        message(FATAL_ERROR "The MinGW run-time library ${dll} was not found")
    endif()
    list(APPEND TALVENOR_MINGW_RUNTIME "${path}")
    get_filename_component(dir "${path}" DIRECTORY)
    list(APPEND runtime_dirs "${dir}")
endforeach()

# libmosquitto and the OpenSSL it uses, loaded when a window leads or follows
# an exam (exam_link/CMakeLists.txt).
set(TALVENOR_EXAM_LINK_DLLS "")
if(BUILD_WINDOW AND TALVENOR_WINDOWS_MOSQUITTO)
    foreach(dll IN ITEMS mosquitto.dll libssl-3-x64.dll libcrypto-3-x64.dll)
        set(path ${TALVENOR_WINDOWS_MOSQUITTO}/bin/${dll})
        if(NOT EXISTS ${path})
            message(FATAL_ERROR "${dll} is missing in ${TALVENOR_WINDOWS_MOSQUITTO}")
        endif()
        list(APPEND TALVENOR_EXAM_LINK_DLLS ${path})
    endforeach()
    list(APPEND runtime_dirs ${TALVENOR_WINDOWS_MOSQUITTO}/bin)
endif()

if(BUILD_WINDOW)
    include(${CMAKE_CURRENT_LIST_DIR}/windows_zip.cmake)
    include(${CMAKE_CURRENT_LIST_DIR}/packaging/windows_msi.cmake)
endif()

if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    # CTest runs the test programs with Wine, each in a Wine prefix of its
    # own, finding Qt's and the compiler's libraries where they are.
    set(dll_dirs ${runtime_dirs})
    if(BUILD_WINDOW)
        list(PREPEND dll_dirs ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS})
    endif()
    list(REMOVE_DUPLICATES dll_dirs)
    string(REPLACE ";" ":" dll_dirs "${dll_dirs}")
    set(CMAKE_CROSSCOMPILING_EMULATOR
        ${PROJECT_SOURCE_DIR}/tests/windows/wine_run.sh ${dll_dirs})
endif()
