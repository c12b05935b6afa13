# Formats one manual page with every groff warning on; fails when groff
# says anything at all, or when the page lacks one of the usual sections
# (a program's page, NAME.1, its exit status too).
execute_process(
  COMMAND ${GROFF} -man -ww -z ${PAGE}
  RESULT_VARIABLE result
  ERROR_VARIABLE warnings)
if(NOT result EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff on ${PAGE} (status ${result}):\n${warnings}")
endif()
file(READ ${PAGE} text)
set(sections NAME SYNOPSIS DESCRIPTION FILES EXAMPLES "SEE ALSO")
if(PAGE MATCHES "\\.1$")
  list(APPEND sections "EXIT STATUS")
endif()
foreach(section ${sections})
  string(FIND "${text}" ".SH ${section}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${PAGE} has no ${section} section")
  endif()
endforeach()
