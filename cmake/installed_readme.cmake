# Writes the README as it is installed, run by `cmake --install`: its links
# into scenes/ point at the folder where the sample scenes and their
# pictures are installed, relative to the folder of the README itself, so
# that they hold under any prefix (CMAKE_INSTALL_PREFIX is the prefix
# installed to).
#
#   README_SOURCE, README_OUTPUT: the README and where its installed copy goes
#   ISKAL_DOCDIR, ISKAL_DATADIR: CMAKE_INSTALL_DOCDIR and _DATADIR
foreach(dir DOCDIR DATADIR)
  if(IS_ABSOLUTE "${ISKAL_${dir}}")
    set(full_${dir} "${ISKAL_${dir}}")
  else()
    set(full_${dir} "${CMAKE_INSTALL_PREFIX}/${ISKAL_${dir}}")
  endif()
endforeach()
file(RELATIVE_PATH scenes "${full_DOCDIR}" "${full_DATADIR}/iskal/scenes")
file(READ "${README_SOURCE}" text)
string(REGEX REPLACE "(\\]\\(|src=\")scenes/" "\\1${scenes}/" text "${text}")
file(WRITE "${README_OUTPUT}" "${text}")
