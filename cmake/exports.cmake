# Writes the export list: a module-definition file (OUTPUT ends in .def) or a linker script.
#
# The public headers under INCLUDE are the one place that says what is exported: every QM_API declaration, with
# QM_ALIAS_OF marking a second name for a function. ARCHIVE, read with NM, tells which of them this build holds and how
# the compiler decorated them.
cmake_minimum_required(VERSION 3.25)

set(name_pattern "[A-Za-z_][A-Za-z0-9_]*")
if(OUTPUT MATCHES "\\.def$")
    set(windows TRUE)
endif()

execute_process(COMMAND ${NM} --defined-only --extern-only ${ARCHIVE} OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL " T ${name_pattern}(@[0-9]+)?\n" functions "${symbols}")
set(underscore "")
if(symbols MATCHES " T _QM_error_check@0")
    set(underscore "_")
endif()
foreach(function IN LISTS functions)
    if(function MATCHES " T ${underscore}(${name_pattern})(@[0-9]+)?")
        set(decoration_of_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
    endif()
endforeach()

file(GLOB_RECURSE headers ${INCLUDE}/*.h)
foreach(header IN LISTS headers)
    file(READ ${header} text)
    string(REGEX MATCHALL "\nQM_API [^;]+" declarations "${text}")
    foreach(declaration IN LISTS declarations)
        string(REGEX MATCH "(${name_pattern})\\(" _ "${declaration}")
        set(name ${CMAKE_MATCH_1})
        set(target ${name})
        if(declaration MATCHES "QM_ALIAS_OF\\([ \n]*(${name_pattern})\\)")
            set(target ${CMAKE_MATCH_1})
        endif()

        if(NOT DEFINED decoration_of_${target})
            if(windows)
                message(SEND_ERROR "${header} declares ${name}, but nothing defines ${target}")
            endif()
            continue()
        endif()

        set(decoration "${decoration_of_${target}}")
        string(APPEND global_names "    ${name};\n")
        if(name STREQUAL target)
            string(APPEND definitions "    ${name}${decoration}\n")
        else()
            string(APPEND definitions "    ${name}${decoration}=${target}${decoration}\n")
            string(APPEND aliases "${name} = ${target};\n")
        endif()
    endforeach()
endforeach()

if(windows)
    file(WRITE ${OUTPUT} "LIBRARY quillmark.dll\nEXPORTS\n${definitions}")
else()
    file(WRITE ${OUTPUT} "${aliases}VERSION { {\nglobal:\n${global_names}local: *;\n}; }\n")
endif()
