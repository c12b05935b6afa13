# What `cmake --install build` puts under the prefix: the three programs in
# bin, their manual pages in share/man/man1, the sample scenes and their
# pictures in share/iskal/scenes, and the README in share/doc/iskal.
install(TARGETS iskal showiskal iskal2png RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES man/iskal.1 man/showiskal.1 man/iskal2png.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
file(GLOB scene_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/scenes/*.fld
     ${PROJECT_SOURCE_DIR}/scenes/*.png ${PROJECT_SOURCE_DIR}/scenes/README.md)
install(FILES ${scene_files} DESTINATION ${CMAKE_INSTALL_DATADIR}/iskal/scenes)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

if(ISKAL_TESTS)
  # Installs into a fresh prefix inside the build tree and checks what is there.
  add_test(NAME install_to_prefix
    COMMAND ${CMAKE_COMMAND} -DBUILD=${PROJECT_BINARY_DIR}
            -DPREFIX=${PROJECT_BINARY_DIR}/install-test -DSOURCE=${PROJECT_SOURCE_DIR}
            -P ${PROJECT_SOURCE_DIR}/cmake/check_install.cmake)
endif()
