# Builds the MSI from the zip's folder (cmake -P; windows_msi.cmake gives the
# paths): msi_files.py lists the folder's files as components of the
# installation folder, wixl builds talvenor-countdown.wxs with them, and
# msi_finish.py adds what wixl cannot say. wixl takes relative paths only,
# so it runs in WORK_DIR with the folder and the icon beside it.

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(COPY ${ICON} DESTINATION ${WORK_DIR})
get_filename_component(icon_name ${ICON} NAME)
# The zip's README tells how to unzip and run the folder: not for an installation.
file(COPY ${FOLDER}/ DESTINATION ${WORK_DIR}/files PATTERN README.txt EXCLUDE)

execute_process(
    COMMAND ${PYTHON} ${PACKAGING}/msi_files.py files SourceDir
    WORKING_DIRECTORY ${WORK_DIR}
    OUTPUT_FILE ${WORK_DIR}/files.wxs
    COMMAND_ERROR_IS_FATAL ANY)

execute_process(
    COMMAND ${WIXL} --arch x64 -D SourceDir=files -D Version=${VERSION} -D ProductCode=${PRODUCT_CODE}
            "-D" "Manufacturer=${MANUFACTURER}" -D HelpLink=${HELP_LINK} -D Icon=${icon_name}
            -o ${OUTPUT}.part ${PACKAGING}/talvenor-countdown.wxs files.wxs
    WORKING_DIRECTORY ${WORK_DIR}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE out
    ERROR_VARIABLE out)
# wixl says "unimplemented" for every shortcut that is not advertised, which
# is what it builds them as: only a failure is worth showing.
if(NOT status EQUAL 0)
    message(FATAL_ERROR "wixl failed:\n${out}")
endif()
execute_process(COMMAND ${PYTHON} ${PACKAGING}/msi_finish.py ${OUTPUT}.part ${WORK_DIR}/files
                COMMAND_ERROR_IS_FATAL ANY)
file(RENAME ${OUTPUT}.part ${OUTPUT})
