cmake_minimum_required(VERSION 3.25)
# Compiles one include at a time with a layer's include folders (as the
# build wrote them, SETTINGS/<layer>.includes) and checks that it compiles
# or that it fails because the file is not found, as CASES says.
file(STRINGS ${CASES} cases REGEX "^[a-z]")
set(failures 0)
foreach(line ${cases})
  string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
  list(GET fields 0 layer)
  list(GET fields 1 header)
  list(GET fields 2 expected)
  file(STRINGS ${SETTINGS}/${layer}.includes folders)
  list(TRANSFORM folders PREPEND "-I")
  # The probe is the include alone: -include looks it up as a source's
  # first #include "..." would; the working folder holds no headers.
  execute_process(
    COMMAND ${COMPILER} -std=c++20 -fsyntax-only -x c++ ${folders}
      -include ${header} /dev/null
    WORKING_DIRECTORY ${SETTINGS}
    RESULT_VARIABLE status ERROR_VARIABLE errors OUTPUT_QUIET)
  if(expected STREQUAL "yes" AND NOT status EQUAL 0)
    message(SEND_ERROR "${layer} must be able to include ${header}:\n${errors}")
    math(EXPR failures "${failures} + 1")
  elseif(expected STREQUAL "no")
    string(REGEX MATCH "[^\n]*${header}: No such file or directory" missing
      "${errors}")
    if(status EQUAL 0 OR NOT missing)
      message(SEND_ERROR
        "${layer} must not see ${header} (status ${status}):\n${errors}")
      math(EXPR failures "${failures} + 1")
    endif()
  endif()
endforeach()
list(LENGTH cases count)
if(count LESS 1)
  message(FATAL_ERROR "no cases in ${CASES}")
endif()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} of the ${count} include checks failed")
endif()
