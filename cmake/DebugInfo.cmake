# Debug information of a Windows executable kept beside it: after each link the debug
# sections go to <exe>.debug, the executable itself is stripped and carries a
# .gnu_debuglink to that file, so the debugger still finds them while the shipped program
# stays small.
function(quenlor_separate_debug_info target)
  if(NOT WIN32 OR NOT CMAKE_OBJCOPY OR NOT CMAKE_STRIP)
    return()
  endif()
  set(program $<TARGET_FILE:${target}>)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug ${program} ${program}.debug
    COMMAND ${CMAKE_STRIP} --strip-all ${program}
    COMMAND ${CMAKE_OBJCOPY} --add-gnu-debuglink=${program}.debug ${program}
    COMMENT "Moving the debug information of ${target} beside it"
    VERBATIM)
endfunction()
