# Compiles two one-line probes against a target's include directories (DIRS,
# joined by "|"): one including the target's own HEADER must compile, one
# including the main window's header must fail for want of the file. Run by
# CTest with CXX, DIRS, HEADER and WORK (an empty directory of its own).
string(REPLACE "|" ";" dirs "${DIRS}")
set(flags -std=c++20 -fsyntax-only)
foreach(dir IN LISTS dirs)
  list(APPEND flags -I${dir})
endforeach()

function(probe header result_var output_var)
  file(WRITE ${WORK}/probe.cpp "#include \"${header}\"\n")
  execute_process(COMMAND ${CXX} ${flags} probe.cpp WORKING_DIRECTORY ${WORK}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(${result_var} ${rc} PARENT_SCOPE)
  set(${output_var} "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
probe(${HEADER} rc out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${HEADER} does not compile on its own target's include directories:\n${out}")
endif()
probe(app/frmQuarnGL.h rc out)
if(rc EQUAL 0)
  message(FATAL_ERROR "app/frmQuarnGL.h is reachable from ${HEADER}'s target")
endif()
if(NOT out MATCHES "app/frmQuarnGL.h: No such file")
  message(FATAL_ERROR "the probe of app/frmQuarnGL.h failed for another reason:\n${out}")
endif()
