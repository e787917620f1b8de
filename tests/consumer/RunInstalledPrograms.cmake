# Installs the build into a prefix, moves the prefix elsewhere, and runs every installed
# program from there on what the prefix holds: the demo's picture and the example effects
# come from share/kelvra/, found by the programs themselves (cmake -P).
#   BUILD_DIR, WORK_DIR; DISPLAY from the environment for the demo's window.
cmake_minimum_required(VERSION 3.22)

function(run_in folder)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${folder} RESULT_VARIABLE status OUTPUT_QUIET
    ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "failed (${status}): ${command}\n${errors}")
  endif()
endfunction()

function(expect_file path)
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "missing: ${path}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/installed
  OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status})")
endif()
file(RENAME ${WORK_DIR}/installed ${WORK_DIR}/moved)
set(prefix ${WORK_DIR}/moved)
set(out ${WORK_DIR}/out)
file(MAKE_DIRECTORY ${out})

# Run from a folder of their own, so that nothing is found beside the working directory.
# waterRender fails when the water has no picture, so its success says fondo.jpg was found.
run_in(${out} ${prefix}/bin/waterRender --frames 3 --out ${out}/water.png)
expect_file(${out}/water.png)
run_in(${out} ${prefix}/bin/effectPlayer ${prefix}/share/kelvra/effects/clock.frag --frames 3
  --out ${out}/clock.png)
expect_file(${out}/clock.png)
run_in(${out} ${prefix}/bin/waterBench --sizes 64x48 --frames 2 --paths kit-frame
  --json ${out}/bench.json)
expect_file(${out}/bench.json)

# The demo opens a window: ended by a signal once it has had time to start, it ends with
# 128 + SIGTERM and must have said nothing, a missing picture included.
if(DEFINED ENV{DISPLAY})
  execute_process(COMMAND timeout --preserve-status -s TERM 3 ${prefix}/bin/waterDemo WORKING_DIRECTORY ${out}
    RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 143 OR NOT errors STREQUAL "")
    message(FATAL_ERROR "waterDemo from the moved prefix: status ${status}\n${errors}")
  endif()
endif()
