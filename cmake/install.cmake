# What `cmake --install build` puts under the prefix: the three programs in
# bin, their manual pages in share/man/man1, the sample scenes in
# share/iskal/scenes (each folder installs its own) and the README in
# share/doc/iskal.
install(TARGETS iskal showiskal RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Installs into a fresh prefix inside the build tree and checks what is there.
add_test(NAME install_to_prefix
  COMMAND ${CMAKE_COMMAND} -DBUILD=${PROJECT_BINARY_DIR}
          -DPREFIX=${PROJECT_BINARY_DIR}/install-test -DSOURCE=${PROJECT_SOURCE_DIR}
          -P ${PROJECT_SOURCE_DIR}/cmake/check_install.cmake)
