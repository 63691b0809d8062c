# Installs the library into a fresh folder, builds a program against the installed package, and runs it on a small
# picture: the package must carry everything a caller needs (library, import library, headers, CMake files).
function(run)
    execute_process(COMMAND ${ARGV} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${ARGV}\nfailed (${result}):\n${output}")
    endif()
    set(output "${output}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/prefix)
run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix})

set(configure -S ${SOURCE} -B ${WORK}/build -G Ninja -DCMAKE_MAKE_PROGRAM=${MAKE} -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH=${prefix}
              -DPROGRAM=${PROGRAM})
if(TOOLCHAIN)
    list(APPEND configure -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DMINGW_PROCESSOR=${MINGW_PROCESSOR})
endif()
run(${CMAKE_COMMAND} ${configure})
run(${CMAKE_COMMAND} --build ${WORK}/build)

# Windows finds a DLL beside the program.
file(GLOB dlls ${prefix}/bin/*.dll)
if(dlls)
    file(COPY ${dlls} DESTINATION ${WORK}/build)
endif()

# Eight by two pixels of a checker pattern.
file(WRITE ${WORK}/build/in.pbm "P1\n8 2\n1 0 1 0 1 0 1 0\n0 1 0 1 0 1 0 1\n")
file(GLOB program ${WORK}/build/consumer ${WORK}/build/consumer.exe)
execute_process(COMMAND ${EMULATOR} ${program} in.pbm out.bmp WORKING_DIRECTORY ${WORK}/build
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0 OR NOT output MATCHES "out.bmp: 8 x 2 pixels of 1 bits")
    message(FATAL_ERROR "the installed library's program failed (${result}):\n${output}${errors}")
endif()
