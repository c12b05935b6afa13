# Fills the folders of an installation into a text: @ISKAL_PREFIX@, and
# @ISKAL_SCENES_DIR@ for the sample scenes. Included at configure time,
# for the texts of the build tree, and again by `cmake --install`, where
# CMAKE_INSTALL_PREFIX is the prefix that is installed to (--prefix sets
# it then), so that the installed texts name the folders they are in.
#
#   TEXT_SOURCE, TEXT_OUTPUT: the text and where it goes, filled in
#   ISKAL_DATADIR: CMAKE_INSTALL_DATADIR, relative to the prefix or absolute
set(ISKAL_PREFIX "${CMAKE_INSTALL_PREFIX}")
if(IS_ABSOLUTE "${ISKAL_DATADIR}")
  set(ISKAL_SCENES_DIR "${ISKAL_DATADIR}/iskal/scenes")
else()
  set(ISKAL_SCENES_DIR "${CMAKE_INSTALL_PREFIX}/${ISKAL_DATADIR}/iskal/scenes")
endif()
configure_file("${TEXT_SOURCE}" "${TEXT_OUTPUT}" @ONLY)
