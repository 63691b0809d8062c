# Compiler settings shared by the library, its tests and its examples.

set(CMAKE_C_STANDARD 99)
set(CMAKE_C_EXTENSIONS OFF)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})

find_program(CCACHE ccache)
if(CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE})
endif()

# Every build must round alike, or pixels and resolutions would differ between them.
add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-msse2;-mfpmath=sse;-ffp-contract=off>")

# Error records name their source file relative to the tree, whichever way the compiler was given its path.
file(RELATIVE_PATH source_from_build ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR})
add_compile_options(
    "$<$<COMPILE_LANGUAGE:C,CXX>:-fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=;-fmacro-prefix-map=${source_from_build}=>")

set(QUILLMARK_WARNINGS
    "$<$<COMPILE_LANGUAGE:C,CXX>:-Wall;-Wextra;-Wcast-qual;-Wvla;-Wundef;-Wno-missing-field-initializers>"
    "$<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor;-Wimplicit-fallthrough>"
    "$<$<COMPILE_LANG_AND_ID:CXX,Clang>:-Wshadow;-Wold-style-cast>")

# GCC 12 raises these on sound uses of std::string and std::optional; the sanitizers cover the same ground.
add_compile_options("$<$<COMPILE_LANG_AND_ID:CXX,GNU>:-Wno-restrict;-Wno-maybe-uninitialized>")

if(WIN32)
    add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX)
    add_link_options(-static)
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
        # Callers keep the stack aligned to 4 bytes only; SSE spills need 16.
        add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-mstackrealign>")
    endif()
endif()

if(QUILLMARK_SANITIZE)
    set(sanitizers -fsanitize=address,undefined,float-cast-overflow -fno-sanitize=function,vptr)
    add_compile_options(-O1 -gline-tables-only -fno-omit-frame-pointer ${sanitizers} -fno-sanitize-recover=all)
    add_compile_definitions(_GLIBCXX_ASSERTIONS)
    add_link_options(${sanitizers})
endif()
