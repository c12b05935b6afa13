# Installs the build in BUILD under the fresh prefix PREFIX, given only to
# the install as a user gives --prefix, then checks that every program
# (PROGRAMS), manual page (theirs, and FORMAT_PAGES in section 5) and sample
# scene is where it belongs, that the
# pages name the folders under PREFIX and pass GROFF, and that every link
# of the installed READMEs leads to an installed file; and then that the
# uninstall removes every file and iskal's own folders again.
file(REMOVE_RECURSE ${PREFIX})
execute_process(
  COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${result}):\n${output}")
endif()

foreach(program ${PROGRAMS})
  if(NOT EXISTS ${PREFIX}/bin/${program} OR IS_DIRECTORY ${PREFIX}/bin/${program})
    message(FATAL_ERROR "bin/${program} was not installed")
  endif()
  file(GET_RUNTIME_DEPENDENCIES EXECUTABLES ${PREFIX}/bin/${program}
       RESOLVED_DEPENDENCIES_VAR ignored UNRESOLVED_DEPENDENCIES_VAR missing)
  if(missing)
    message(FATAL_ERROR "bin/${program} needs libraries that are not there: ${missing}")
  endif()
endforeach()
set(pages)
foreach(program ${PROGRAMS})
  list(APPEND pages man1/${program}.1)
endforeach()
foreach(format ${FORMAT_PAGES})
  list(APPEND pages man5/${format}.5)
endforeach()
foreach(page ${pages})
  set(installed ${PREFIX}/share/man/${page})
  if(NOT EXISTS ${installed})
    message(FATAL_ERROR "share/man/${page} was not installed")
  endif()
  file(READ ${installed} text)
  if(text MATCHES "@[A-Z_]+@|/usr/local")
    message(FATAL_ERROR "share/man/${page} names no folder of ${PREFIX}: "
                        "\"${CMAKE_MATCH_0}\"")
  endif()
  execute_process(COMMAND ${GROFF} -man -ww -z ${installed}
    RESULT_VARIABLE result ERROR_VARIABLE warnings)
  if(NOT result EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "groff on the installed ${page} (status ${result}):\n${warnings}")
  endif()
endforeach()
# The pages of the build tree, which `man -l build/man/NAME.1` reads before
# any install, are filled in too.
foreach(page ${pages})
  get_filename_component(name ${page} NAME)
  file(READ ${BUILD}/man/${name} text)
  if(text MATCHES "@[A-Z_]+@")
    message(FATAL_ERROR "man/${name} of the build names no folder: \"${CMAKE_MATCH_0}\"")
  endif()
endforeach()
# The tracer's page names the installed sample scenes.
file(READ ${PREFIX}/share/man/man1/iskal.1 text)
string(FIND "${text}" "${PREFIX}/share/iskal/scenes/lights.fld" at)
if(at EQUAL -1)
  message(FATAL_ERROR "iskal.1 does not name ${PREFIX}/share/iskal/scenes/lights.fld")
endif()

# Every relative link of the installed READMEs, [text](target) or
# src="target", leads to a file that was installed.
foreach(readme share/doc/iskal/README.md share/iskal/scenes/README.md)
  if(NOT EXISTS ${PREFIX}/${readme})
    message(FATAL_ERROR "${readme} was not installed")
  endif()
  file(READ ${PREFIX}/${readme} text)
  # Brackets would group the items of a list: "]" becomes ">".
  string(REPLACE "[" "<" text "${text}")
  string(REPLACE "]" ">" text "${text}")
  string(REGEX MATCHALL ">\\([^)]*\\)|src=\"[^\"]*\"" links "${text}")
  if(links STREQUAL "")
    message(FATAL_ERROR "${readme} has no links")
  endif()
  get_filename_component(folder ${PREFIX}/${readme} DIRECTORY)
  foreach(link ${links})
    string(REGEX REPLACE "^(>\\(|src=\")(.*)[)\"]$" "\\2" target "${link}")
    if(target MATCHES "^[a-z]+:|^#")
      continue()
    endif()
    if(NOT EXISTS ${folder}/${target})
      message(FATAL_ERROR "${readme} links ${target}, which was not installed")
    endif()
  endforeach()
endforeach()

# Every sample scene and its text, byte for byte, and nothing of the build
# with them.
file(GLOB scenes RELATIVE ${SOURCE}/scenes ${SOURCE}/scenes/*.fld ${SOURCE}/scenes/*.txt)
list(REMOVE_ITEM scenes CMakeLists.txt)
if(scenes STREQUAL "")
  message(FATAL_ERROR "no scenes in ${SOURCE}/scenes")
endif()
foreach(scene ${scenes})
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E compare_files ${SOURCE}/scenes/${scene}
            ${PREFIX}/share/iskal/scenes/${scene}
    RESULT_VARIABLE different)
  if(NOT different EQUAL 0)
    message(FATAL_ERROR "share/iskal/scenes/${scene} is missing or differs")
  endif()
  if(NOT scene MATCHES "\\.fld$")
    continue()
  endif()
  string(REGEX REPLACE "\\.fld$" "" name ${scene})
  foreach(picture ${name}.png ${name}-screen.png)
    if(NOT EXISTS ${PREFIX}/share/iskal/scenes/${picture})
      message(FATAL_ERROR "share/iskal/scenes/${picture} was not installed")
    endif()
  endforeach()
endforeach()
file(GLOB_RECURSE installed RELATIVE ${PREFIX} ${PREFIX}/*)
foreach(file ${installed})
  if(file MATCHES "make_sample_scenes|_test|\\.a$|\\.cpp$|CMakeLists")
    message(FATAL_ERROR "${file} should not be installed")
  endif()
endforeach()

# The installed programs that need no terminal run.
foreach(program iskal2png fld2txt txt2fld iskalrender)
  execute_process(COMMAND ${PREFIX}/bin/${program} --help
    RESULT_VARIABLE result OUTPUT_VARIABLE usage)
  if(NOT result EQUAL 0 OR NOT usage MATCHES "^Usage: ${program}")
    message(FATAL_ERROR "the installed ${program} does not run: ${result} ${usage}")
  endif()
endforeach()
# And a sample scene traced from the shell: its text and its field file
# give one image data file.
foreach(form txt fld)
  execute_process(
    COMMAND ${PREFIX}/bin/iskalrender -q ${PREFIX}/share/iskal/scenes/shadow.${form}
            ${PREFIX}/shadow-${form}.dat
    RESULT_VARIABLE result ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the installed iskalrender does not trace shadow.${form}: ${error}")
  endif()
endforeach()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E compare_files ${PREFIX}/shadow-txt.dat ${PREFIX}/shadow-fld.dat
  RESULT_VARIABLE different)
if(NOT different EQUAL 0)
  message(FATAL_ERROR "the installed shadow.txt and shadow.fld trace differently")
endif()

# The uninstall, as `cmake --build BUILD --target uninstall` runs it: no
# file is left, and of the folders only those that others share.
execute_process(
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${BUILD}/install_manifest.txt
          -P ${SOURCE}/cmake/uninstall.cmake
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the uninstall failed (${result}):\n${output}")
endif()
file(REMOVE ${PREFIX}/shadow-txt.dat ${PREFIX}/shadow-fld.dat)
file(GLOB_RECURSE left RELATIVE ${PREFIX} ${PREFIX}/*)
if(NOT left STREQUAL "")
  message(FATAL_ERROR "the uninstall left ${left}")
endif()
foreach(folder share/iskal share/doc/iskal)
  if(EXISTS ${PREFIX}/${folder})
    message(FATAL_ERROR "the uninstall left the folder ${folder}")
  endif()
endforeach()
if(NOT IS_DIRECTORY ${PREFIX}/bin OR NOT IS_DIRECTORY ${PREFIX}/share/man/man1)
  message(FATAL_ERROR "the uninstall removed folders that others share")
endif()
file(REMOVE_RECURSE ${PREFIX})
