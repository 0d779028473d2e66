# Fails when an object of the module carries a static constructor or destructor: the module
# runs no C run-time start-up, so nothing would call it, and the module keeps no static state.
# Run as cmake -DOBJDUMP=... -DOBJECTS=a.o;lib.a -P check_no_static_constructors.cmake.
set(found "")
foreach(object IN LISTS OBJECTS)
  execute_process(COMMAND ${OBJDUMP} -h ${object} OUTPUT_VARIABLE sections
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot list the sections of ${object}")
  endif()
  # objdump -h names each archive member before its sections.
  set(member ${object})
  string(REPLACE "\n" ";" lines "${sections}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^In archive|^(.+):[ \t]+file format")
      set(member "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^ *[0-9]+ +(\\.ctors|\\.dtors|\\.init_array|\\.fini_array)[.0-9]* ")
      list(APPEND found "${member}: ${CMAKE_MATCH_1}")
    endif()
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n  " shown)
  message(FATAL_ERROR "the module must have no static constructors or destructors; found:\n  "
                      "${shown}")
endif()
