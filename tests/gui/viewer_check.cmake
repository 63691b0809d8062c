# Runs the viewer example on the files that viewer_files made, closing itself after its first paint, and checks that
# it ended cleanly, showed the document's three pages and the folder's two pictures, and reported the broken one.
#     cmake -DEMULATOR=... -DVIEWER=... -DFOLDER=... -P viewer_check.cmake
execute_process(COMMAND ${EMULATOR} ${VIEWER} ${FOLDER}/document.tif 0
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 240)
message(STATUS "viewer printed:\n${output}${errors}")
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the viewer ended with ${result}")
endif()
if(NOT output MATCHES "document.tif: 3 pages, 2 pictures in its folder")
    message(FATAL_ERROR "the viewer did not show the document and its folder")
endif()
if(NOT errors MATCHES "broken\\.png: error")
    message(FATAL_ERROR "the viewer did not report the file that is not a picture")
endif()
