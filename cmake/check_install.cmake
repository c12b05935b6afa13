# Installs the build in BUILD under the fresh prefix PREFIX, then checks
# that every program, manual page and sample scene is where it belongs.
file(REMOVE_RECURSE ${PREFIX})
execute_process(
  COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${result}):\n${output}")
endif()

foreach(program iskal showiskal iskal2png)
  if(NOT EXISTS ${PREFIX}/bin/${program} OR IS_DIRECTORY ${PREFIX}/bin/${program})
    message(FATAL_ERROR "bin/${program} was not installed")
  endif()
  file(GET_RUNTIME_DEPENDENCIES EXECUTABLES ${PREFIX}/bin/${program}
       RESOLVED_DEPENDENCIES_VAR ignored UNRESOLVED_DEPENDENCIES_VAR missing)
  if(missing)
    message(FATAL_ERROR "bin/${program} needs libraries that are not there: ${missing}")
  endif()
endforeach()
foreach(page iskal showiskal iskal2png)
  if(NOT EXISTS ${PREFIX}/share/man/man1/${page}.1)
    message(FATAL_ERROR "share/man/man1/${page}.1 was not installed")
  endif()
endforeach()
if(NOT EXISTS ${PREFIX}/share/doc/iskal/README.md)
  message(FATAL_ERROR "share/doc/iskal/README.md was not installed")
endif()

# Every sample scene, byte for byte, and nothing of the build with it.
file(GLOB scenes RELATIVE ${SOURCE}/scenes ${SOURCE}/scenes/*.fld)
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

# The installed converter runs.
execute_process(COMMAND ${PREFIX}/bin/iskal2png --help
  RESULT_VARIABLE result OUTPUT_VARIABLE usage)
if(NOT result EQUAL 0 OR NOT usage MATCHES "^Usage: iskal2png")
  message(FATAL_ERROR "the installed iskal2png does not run: ${result} ${usage}")
endif()
file(REMOVE_RECURSE ${PREFIX})
