# Compiler settings shared by every target of the project.

# The tracer's results are fixed to the last bit of IEEE 754 double
# arithmetic: no contraction into fused multiply-adds, no fast-math, and no
# instruction set chosen for the build machine. These apply to every target,
# ours and the tests alike.
add_compile_options(-ffp-contract=off -fno-fast-math)

# Warnings, as one target that every library, program and test links.
add_library(iskal_warnings INTERFACE)
target_compile_options(iskal_warnings INTERFACE
  -Wall -Wextra             # the usual set
  -Wshadow                  # a local hiding another is a classic slip
  -Wconversion              # 16-bit channels: every narrowing must be written out
  -Wno-sign-conversion      # ... but sizes and indices mix freely
  -Wno-missing-field-initializers  # designated initializers leave the rest at their defaults
  -Wold-style-cast
  -Wnon-virtual-dtor
  -Werror=return-type)

# Warnings as errors: CI builds with this on, so a warning never lands.
option(ISKAL_WERROR "Treat compiler warnings as errors" OFF)
if(ISKAL_WERROR)
  target_compile_options(iskal_warnings INTERFACE -Werror)
endif()

# AddressSanitizer and UndefinedBehaviorSanitizer for the whole build; CI
# runs the tests once more with this on.
option(ISKAL_SANITIZE "Build with AddressSanitizer and UBSan" OFF)
if(ISKAL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# ThreadSanitizer, for the threads that trace a drawing ahead: `make
# test-tsan` runs the tests of the drawing with this on. It cannot be
# combined with the sanitizers above.
option(ISKAL_TSAN "Build with ThreadSanitizer" OFF)
if(ISKAL_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# A unit test beside its sources: iskal_unit_test(NAME SOURCES... LIBS ...).
# Nothing when the test suite is not built.
function(iskal_unit_test name)
  if(NOT ISKAL_TESTS)
    return()
  endif()
  cmake_parse_arguments(arg "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} iskal_warnings GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()
