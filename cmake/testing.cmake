# Test programs, made with quillmark_test() by the folders under tests/. A program whose tests lie in several folders
# (a family of formats, the processing operations) is made by the folder above them.

enable_testing()

set(GOOGLETEST_SOURCES /usr/src/googletest CACHE PATH "The GoogleTest source tree")
set(BUILD_GMOCK OFF CACHE BOOL "")
set(INSTALL_GTEST OFF CACHE BOOL "")
block()
    set(CMAKE_COMPILE_WARNING_AS_ERROR OFF)
    add_subdirectory(${GOOGLETEST_SOURCES} googletest EXCLUDE_FROM_ALL SYSTEM)
endblock()

# Tests are compiled far more often than they run for long.
set(QUILLMARK_TEST_OPTIONS ${QUILLMARK_WARNINGS} "$<$<COMPILE_LANGUAGE:C,CXX>:-O1>")

# Registers one run of a test program, with the time it may take and the locks it holds.
function(quillmark_register_test name target locks)
    add_test(NAME ${name} COMMAND ${target} --gtest_brief=1 WORKING_DIRECTORY ${PROJECT_BINARY_DIR})
    set_tests_properties(${name} PROPERTIES TIMEOUT 900 FAIL_REGULAR_EXPRESSION "\\[  PASSED  \\] 0 tests")
    if(locks)
        set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${locks}")
    endif()
endfunction()

# quillmark_test(NAME [INTERNAL | HOST] [DESKTOP] [PRINTER] [SHARDS N] FILE... [WINDOWS FILE...] [POSIX FILE...])
#
# Builds and registers NAME_tests, which uses the shared library as any caller would. An INTERNAL program holds the
# library's code itself and may include headers from src/. A HOST program does too, and offers all of the library's
# exports to NAME_module, its own build of the test add-on module, which calls the program in place of the DLL. A
# DESKTOP program uses the mouse, the focus or the clipboard, so no other such program runs beside it; a PRINTER program
# prints to the system's printer, which takes one document at a time. A program of SHARDS N runs as N tests, NAME_1 to
# NAME_N, each taking every N-th of its tests, so that a long program runs beside itself.
function(quillmark_test name)
    cmake_parse_arguments(PARSE_ARGV 1 test "INTERNAL;HOST;DESKTOP;PRINTER" "SHARDS" "WINDOWS;POSIX")
    set(files ${test_UNPARSED_ARGUMENTS})
    if(WIN32)
        list(APPEND files ${test_WINDOWS})
    else()
        list(APPEND files ${test_POSIX})
    endif()
    if(NOT files)
        return()
    endif()

    set(target ${name}_tests)
    add_executable(${target} ${files})
    target_compile_options(${target} PRIVATE ${QUILLMARK_TEST_OPTIONS})
    target_link_libraries(${target} PRIVATE test_support)
    if(test_INTERNAL)
        target_link_libraries(${target} PRIVATE test_attachment quillmark_archive)
    elseif(test_HOST)
        quillmark_host(${target} ${name}_module)
    else()
        target_link_libraries(${target} PRIVATE quillmark::quillmark)
        add_dependencies(${target} test_module)
    endif()

    set(locks)
    if(test_DESKTOP)
        list(APPEND locks desktop)
    endif()
    if(test_PRINTER)
        list(APPEND locks printer)
    endif()
    if(NOT test_SHARDS)
        quillmark_register_test(${name} ${target} "${locks}")
        return()
    endif()
    foreach(shard RANGE 1 ${test_SHARDS})
        quillmark_register_test(${name}_${shard} ${target} "${locks}")
        # GoogleTest runs the shard that its environment names, counting from 0.
        math(EXPR index "${shard} - 1")
        set_tests_properties(${name}_${shard} PROPERTIES
            ENVIRONMENT "GTEST_TOTAL_SHARDS=${test_SHARDS};GTEST_SHARD_INDEX=${index}")
    endforeach()
endfunction()

# Links the whole library into PROGRAM, exports it under the DLL's names, and builds MODULE, the test add-on module,
# against the program. The program learns the module's file name as HOSTED_MODULE.
function(quillmark_host program module)
    target_link_libraries(${program} PRIVATE test_attachment "$<LINK_LIBRARY:WHOLE_ARCHIVE,quillmark_archive>")
    target_compile_definitions(${program} PRIVATE HOSTED_MODULE="${module}")

    set(sources ${PROJECT_SOURCE_DIR}/tests/support/module)
    add_library(${module} MODULE ${sources}/entry.cpp ${sources}/sample_filter.cpp)
    target_compile_options(${module} PRIVATE ${QUILLMARK_TEST_OPTIONS})
    target_include_directories(${module} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${module} PRIVATE quillmark_headers)
    set_target_properties(${module} PROPERTIES PREFIX "")
    add_dependencies(${program} ${module})

    if(WIN32)
        # The DLL's own list of exports under the program's name, and an import library that takes them from it.
        set(exports ${PROJECT_BINARY_DIR}/${program}.def)
        set(imports ${PROJECT_BINARY_DIR}/lib${program}_imports.a)
        add_custom_command(
            OUTPUT ${exports} ${imports}
            COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_BINARY_DIR}/quillmark.def -DOUTPUT=${exports}
                    -DPROGRAM=${program}.exe -P ${PROJECT_SOURCE_DIR}/cmake/program_exports.cmake
            COMMAND ${CMAKE_DLLTOOL} -k -d ${PROJECT_BINARY_DIR}/quillmark_import.def -D ${program}.exe -l ${imports}
            DEPENDS quillmark ${PROJECT_SOURCE_DIR}/cmake/program_exports.cmake
            VERBATIM)
        add_custom_target(${module}_imports DEPENDS ${exports} ${imports})
        add_dependencies(${program} ${module}_imports)
        target_link_options(${program} PRIVATE ${exports})
        set_property(TARGET ${program} APPEND PROPERTY LINK_DEPENDS ${exports})
        add_dependencies(${module} ${module}_imports)
        target_link_libraries(${module} PRIVATE ${imports})
        target_link_options(${module} PRIVATE -Wl,--kill-at)
    else()
        # The module's calls of the library are left for the loader to find in the program, second names included.
        set_target_properties(${program} PROPERTIES ENABLE_EXPORTS ON)
        target_link_options(${program} PRIVATE ${PROJECT_BINARY_DIR}/quillmark_aliases.ld)
        set_property(TARGET ${program} APPEND PROPERTY LINK_DEPENDS ${PROJECT_BINARY_DIR}/quillmark_aliases.ld)
        add_dependencies(${program} quillmark)
    endif()
endfunction()
