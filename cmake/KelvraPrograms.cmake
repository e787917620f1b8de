# Every executable lands in apps/<name>/bin/, so the kit's default data folder,
# "../../../data/" from the executable, is the copy of data/ in the build folder.
set(KELVRA_APPS_DIR ${CMAKE_CURRENT_BINARY_DIR}/apps)
add_custom_target(copy-data ALL
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_CURRENT_SOURCE_DIR}/data ${CMAKE_CURRENT_BINARY_DIR}/data)

function(kelvra_add_executable name)
  add_executable(${name} ${ARGN})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KELVRA_APPS_DIR}/${name}/bin)
  add_dependencies(${name} copy-data)
endfunction()
