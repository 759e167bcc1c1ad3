# nolve_add_library(NAME SOURCES ... [USES our targets...] [EXTERNAL packages...])
# One static library per source folder; USES is the statement of what the folder may use.
# When thread-sanitizer programs are built, a NAME_tsan twin is made from the same sources and
# links the _tsan twins of its USES (built only when a thread test needs it).
function(nolve_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;USES;EXTERNAL" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC nolve_common ${ARG_USES} ${ARG_EXTERNAL})
  if(NOLVE_THREAD_TESTS)
    set(twins "")
    foreach(dep ${ARG_USES})
      list(APPEND twins ${dep}_tsan)
    endforeach()
    add_library(${name}_tsan STATIC EXCLUDE_FROM_ALL ${ARG_SOURCES})
    target_compile_options(${name}_tsan PUBLIC -fsanitize=thread -O1 -g)
    target_link_options(${name}_tsan PUBLIC -fsanitize=thread)
    target_link_libraries(${name}_tsan PUBLIC nolve_common ${twins} ${ARG_EXTERNAL})
  endif()
endfunction()
