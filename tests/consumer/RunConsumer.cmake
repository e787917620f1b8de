# Builds the consumer program and the examples outside the tree, and runs the program on a
# picture (cmake -P).
#   MODE=package       installs BUILD_DIR into a fresh prefix and uses find_package
#   MODE=subdirectory  builds SOURCE_DIR inside the program's own build (add_subdirectory)
# Also: SOURCE_DIR, BUILD_DIR, WORK_DIR, PICTURE, and the build's GENERATOR, MAKE_PROGRAM,
# C_COMPILER, CXX_COMPILER, BUILD_TYPE and SANITIZE, so the program is built like the tree.
cmake_minimum_required(VERSION 3.22)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "failed (${status}): ${command}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
set(options -G ${GENERATOR} -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM} -DCMAKE_C_COMPILER=${C_COMPILER}
  -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
  -DKELVRA_EXAMPLES_DIR=${SOURCE_DIR}/examples)
if(MODE STREQUAL "package")
  run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/prefix)
  list(APPEND options -DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix)
  # Only the public headers are installed: none of the kit's private side, and every
  # installed one compiles in a source of its own outside the tree. EGL is the headless
  # window's business inside the kit: headers that stand in for EGL's own and fail are
  # found before the system's, so an installed header that reached for EGL's, or a
  # program that needed them, would stop the build.
  file(GLOB_RECURSE installed_headers ${WORK_DIR}/prefix/include/*.h)
  file(GLOB private_headers RELATIVE ${SOURCE_DIR}/kit/detail ${SOURCE_DIR}/kit/detail/*.h)
  set(every_header "")
  foreach(header ${installed_headers})
    get_filename_component(name ${header} NAME)
    if(name IN_LIST private_headers)
      message(FATAL_ERROR "a private header is installed: ${header}")
    endif()
    string(APPEND every_header "#include \"${header}\"\n")
  endforeach()
  file(WRITE ${WORK_DIR}/everyHeader.cpp "${every_header}")
  set(flags "-I${CMAKE_CURRENT_LIST_DIR}/withoutEgl")
  if(SANITIZE)
    # The installed libraries carry the sanitizers' link options; the program's own code
    # is instrumented like the tree's.
    string(APPEND flags " -fsanitize=address,undefined")
  endif()
  list(APPEND options "-DCMAKE_CXX_FLAGS=${flags}")
  run(${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR}/everyHeader -B ${WORK_DIR}/everyHeader
    ${options} -DEVERY_HEADER=${WORK_DIR}/everyHeader.cpp)
  run(${CMAKE_COMMAND} --build ${WORK_DIR}/everyHeader)
elseif(MODE STREQUAL "subdirectory")
  list(APPEND options -DKELVRA_SOURCE_DIR=${SOURCE_DIR} -DKELVRA_SANITIZE=${SANITIZE})
else()
  message(FATAL_ERROR "MODE must be package or subdirectory, not '${MODE}'")
endif()

run(${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR} -B ${WORK_DIR}/build ${options})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
run(${WORK_DIR}/build/consumer ${PICTURE})
run(${WORK_DIR}/build/everyLibrary)
