# What `cmake --install` lays down: the library (on Windows the DLL and its import library), the public headers and a
# CMake package, so that a program outside the tree says find_package(quillmark) and links quillmark::quillmark.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(QUILLMARK_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/quillmark)

install(TARGETS quillmark quillmark_headers EXPORT quillmark-targets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT quillmark-targets NAMESPACE quillmark:: DESTINATION ${QUILLMARK_PACKAGE_DIR})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/quillmark-config.cmake.in
    ${PROJECT_BINARY_DIR}/quillmark-config.cmake INSTALL_DESTINATION ${QUILLMARK_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/quillmark-config-version.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/quillmark-config.cmake ${PROJECT_BINARY_DIR}/quillmark-config-version.cmake
    DESTINATION ${QUILLMARK_PACKAGE_DIR})
