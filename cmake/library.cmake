# The library's targets. Folders under src/ add their files with quillmark_sources().

add_library(quillmark_headers INTERFACE)
target_include_directories(quillmark_headers INTERFACE $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
                                                     $<INSTALL_INTERFACE:include>)
set_target_properties(quillmark_headers PROPERTIES EXPORT_NAME headers)

# AVX2 code is compiled apart. Where an inline function or a template exists in an AVX2 object and in another, the
# linker keeps one copy, which could be the AVX2 one; so the AVX2 files define no such code, and
# scripts/check-vector-linkage fails a build in which one does.
add_library(quillmark_objects OBJECT)
add_library(quillmark_avx2_objects OBJECT ${PROJECT_SOURCE_DIR}/src/os/cpu_avx2.cpp)
target_compile_options(quillmark_avx2_objects PRIVATE -mavx2 -mbmi -mbmi2 -mlzcnt -mpopcnt -mpclmul)
if(WIN32)
    # GCC cannot align the 64-bit Windows stack to 32 bytes.
    target_compile_options(quillmark_avx2_objects PRIVATE -Wa,-muse-unaligned-vector-move)
endif()

# What a program needs to hold the library's code itself instead of loading the DLL.
add_library(quillmark_internals INTERFACE)
target_include_directories(quillmark_internals INTERFACE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(quillmark_internals INTERFACE quillmark_headers ${CMAKE_DL_LIBS})
if(WIN32)
    target_link_libraries(quillmark_internals INTERFACE user32 gdi32 comdlg32 shell32 version)
endif()

foreach(objects quillmark_objects quillmark_avx2_objects)
    target_link_libraries(${objects} PRIVATE quillmark_internals)
    target_compile_options(${objects} PRIVATE ${QUILLMARK_WARNINGS})
    if(QUILLMARK_SANITIZE)
        target_compile_options(${objects} PRIVATE -fsanitize=fuzzer-no-link)
    endif()
    list(APPEND QUILLMARK_OBJECTS $<TARGET_OBJECTS:${objects}>)
endforeach()

# quillmark_sources(FILE... [WINDOWS FILE...] [POSIX FILE...])
# Files named *_avx2.cpp are compiled for AVX2.
function(quillmark_sources)
    cmake_parse_arguments(PARSE_ARGV 0 only "" "" "WINDOWS;POSIX")
    set(files ${only_UNPARSED_ARGUMENTS})
    if(WIN32)
        list(APPEND files ${only_WINDOWS})
    else()
        list(APPEND files ${only_POSIX})
    endif()
    foreach(file IN LISTS files)
        if(file MATCHES "_avx2\\.cpp$")
            target_sources(quillmark_avx2_objects PRIVATE ${file})
        else()
            target_sources(quillmark_objects PRIVATE ${file})
        endif()
    endforeach()
endfunction()

# Links the shared library. Its export list comes from the public headers (see exports.cmake), and programs link it
# through the target quillmark::quillmark.
function(quillmark_link_library entry_point)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/include/*.h)
    set(exports ${PROJECT_BINARY_DIR}/quillmark.$<IF:$<BOOL:${WIN32}>,def,ld>)
    set(imports ${PROJECT_BINARY_DIR}/quillmark_import.def)
    set(lists ${exports})
    if(WIN32)
        list(APPEND lists ${imports})
    else()
        list(APPEND lists ${PROJECT_BINARY_DIR}/quillmark_aliases.ld)
    endif()
    add_custom_command(
        OUTPUT ${lists}
        COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DARCHIVE=$<TARGET_FILE:quillmark_archive> -DOUTPUT=${exports}
                -DINCLUDE=${PROJECT_SOURCE_DIR}/include -P ${PROJECT_SOURCE_DIR}/cmake/exports.cmake
        DEPENDS quillmark_archive ${headers} ${PROJECT_SOURCE_DIR}/cmake/exports.cmake
        COMMENT "Listing the exports"
        VERBATIM)

    add_library(quillmark_archive STATIC ${QUILLMARK_OBJECTS})
    target_link_libraries(quillmark_archive PUBLIC quillmark_internals)

    add_library(quillmark SHARED ${entry_point} ${QUILLMARK_OBJECTS} ${exports})
    target_compile_options(quillmark PRIVATE ${QUILLMARK_WARNINGS})
    target_link_libraries(quillmark PRIVATE quillmark_internals PUBLIC quillmark_headers)
    set_target_properties(quillmark PROPERTIES LINK_DEPENDS ${exports} ARCHIVE_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
    add_library(quillmark::quillmark ALIAS quillmark)

    if(WIN32)
        # The linker's own import library would lack the stdcall decoration that callers' compilers ask for.
        set_target_properties(quillmark PROPERTIES PREFIX "")
        add_custom_command(TARGET quillmark POST_BUILD
            COMMAND ${CMAKE_DLLTOOL} -k -d ${imports} -D quillmark.dll -l $<TARGET_LINKER_FILE:quillmark>)
    else()
        target_link_options(quillmark PRIVATE ${exports} -Wl,-Bsymbolic)
        if(NOT QUILLMARK_SANITIZE)
            target_link_options(quillmark PRIVATE -Wl,--no-undefined)
        endif()
    endif()
endfunction()
