# tuckbox_pkg_variable(OUT PACKAGE VARIABLE): a variable of a pkg-config
# package, as pkg_get_variable gives it, without the cache entry that
# pkg_get_variable leaves behind (it changes from one configure to the next,
# so a build folder would never settle).
function(tuckbox_pkg_variable out package variable)
  execute_process(
    COMMAND ${PKG_CONFIG_EXECUTABLE} --variable=${variable} ${package}
    OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR value STREQUAL "")
    message(FATAL_ERROR "pkg-config has no ${variable} of ${package}")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()
