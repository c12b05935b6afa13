# What `cmake --install build` puts under the prefix: the programs in bin,
# their manual pages in share/man/man1 (man/CMakeLists.txt), the sample
# scenes, their texts and their pictures in share/iskal/scenes, and the
# README and HACKING.md in share/doc/iskal.
install(TARGETS ${ISKAL_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
file(GLOB scene_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/scenes/*.fld
     ${PROJECT_SOURCE_DIR}/scenes/*.png ${PROJECT_SOURCE_DIR}/scenes/README.md)
install(FILES ${scene_files} ${ISKAL_SCENE_TEXTS} DESTINATION ${CMAKE_INSTALL_DATADIR}/iskal/scenes)

# The README's pictures and the scenes' page are in share/iskal/scenes once
# installed: its links are written to point there.
set(installed_readme ${PROJECT_BINARY_DIR}/installed/README.md)
install(CODE "
  set(README_SOURCE \"${PROJECT_SOURCE_DIR}/README.md\")
  set(README_OUTPUT \"${installed_readme}\")
  set(ISKAL_DOCDIR \"${CMAKE_INSTALL_DOCDIR}\")
  set(ISKAL_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/installed_readme.cmake\")")
install(FILES ${installed_readme} HACKING.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# `cmake --build build --target uninstall` removes what the last
# `cmake --install build` put in place, as its manifest lists it.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${PROJECT_BINARY_DIR}/install_manifest.txt
          -P ${PROJECT_SOURCE_DIR}/cmake/uninstall.cmake
  VERBATIM)

if(ISKAL_TESTS)
  # Installs into a fresh prefix inside the build tree and checks what is
  # there. The prefix is named like /opt/iskal: the uninstall must keep its
  # bin and share/man however the prefix is called.
  add_test(NAME install_to_prefix
    COMMAND ${CMAKE_COMMAND} -DBUILD=${PROJECT_BINARY_DIR}
            -DPREFIX=${PROJECT_BINARY_DIR}/install-test/opt/iskal -DSOURCE=${PROJECT_SOURCE_DIR}
            "-DPROGRAMS=${ISKAL_PROGRAMS}" "-DFORMAT_PAGES=${ISKAL_FORMAT_PAGES}"
            -DGROFF=${GROFF}
            -P ${PROJECT_SOURCE_DIR}/cmake/check_install.cmake)
endif()
