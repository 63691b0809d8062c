# Test programs. Each folder under tests/ makes one or two with quillmark_test().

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

# quillmark_test(NAME [INTERNAL] [DESKTOP] [PRINTER] FILE... [WINDOWS FILE...] [POSIX FILE...])
#
# Builds and registers NAME_tests, which uses the shared library as any caller would. An INTERNAL program holds the
# library's code itself and may include headers from src/. A DESKTOP program uses the mouse, the focus or the
# clipboard, so no other such program runs beside it; a PRINTER program prints to the system's printer, which takes one
# document at a time.
function(quillmark_test name)
    cmake_parse_arguments(PARSE_ARGV 1 test "INTERNAL;DESKTOP;PRINTER" "" "WINDOWS;POSIX")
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
    else()
        target_link_libraries(${target} PRIVATE quillmark::quillmark)
        add_dependencies(${target} test_module)
    endif()

    add_test(NAME ${name} COMMAND ${target} --gtest_brief=1 WORKING_DIRECTORY ${PROJECT_BINARY_DIR})
    set_tests_properties(${name} PROPERTIES TIMEOUT 900 FAIL_REGULAR_EXPRESSION "\\[  PASSED  \\] 0 tests")
    set(locks)
    if(test_DESKTOP)
        list(APPEND locks desktop)
    endif()
    if(test_PRINTER)
        list(APPEND locks printer)
    endif()
    if(locks)
        set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${locks}")
    endif()
endfunction()
