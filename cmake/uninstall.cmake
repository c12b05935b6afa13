# Removes what the last `cmake --install` of a build put in place: every
# file of its manifest (MANIFEST, the build's install_manifest.txt), then
# the folders of iskal's own that are left empty (share/iskal/scenes,
# share/iskal, share/doc/iskal). Folders that others share, bin and
# share/man among them, stay.
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "${MANIFEST} is not there: nothing was installed from this build")
endif()
file(STRINGS "${MANIFEST}" files)
# The prefix the install used: the folder above bin/iskal. iskal's own
# folders are those under its share/iskal and share/doc/iskal, wherever
# the prefix is (a prefix or checkout that has "iskal" in its own path
# keeps its folders).
set(prefix)
foreach(file ${files})
  if(file MATCHES "^(.*)/bin/iskal$")
    set(prefix "${CMAKE_MATCH_1}")
  endif()
endforeach()
set(prefix_share "${prefix}/share/iskal")
set(prefix_doc "${prefix}/share/doc/iskal")
set(folders)
foreach(file ${files})
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    message(STATUS "Removing ${file}")
    file(REMOVE "${file}")
  endif()
  get_filename_component(folder "${file}" DIRECTORY)
  while(prefix)
    cmake_path(IS_PREFIX prefix_share "${folder}" in_share NORMALIZE)
    cmake_path(IS_PREFIX prefix_doc "${folder}" in_doc NORMALIZE)
    if(NOT in_share AND NOT in_doc)
      break()
    endif()
    list(APPEND folders "${folder}")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES folders)
# The deepest first, so that a parent is empty once its children are gone.
list(SORT folders ORDER DESCENDING)
foreach(folder ${folders})
  file(GLOB left "${folder}/*")
  if(IS_DIRECTORY "${folder}" AND left STREQUAL "")
    file(REMOVE_RECURSE "${folder}")  # empty: nothing but the folder goes
  endif()
endforeach()
