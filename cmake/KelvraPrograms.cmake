# Every executable lands in apps/<name>/bin/, so the kit's default data folder,
# "../../../data/" from the executable, is the copy of data/ in the build folder. A link
# to each in bin/ puts them all on one PATH; the data folder is found from the
# executable's real path, so a program started through its link finds the same data.
set(KELVRA_APPS_DIR ${CMAKE_CURRENT_BINARY_DIR}/apps)
set(KELVRA_BIN_DIR ${CMAKE_CURRENT_BINARY_DIR}/bin)
file(MAKE_DIRECTORY ${KELVRA_BIN_DIR})
add_custom_target(copy-data ALL
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_CURRENT_SOURCE_DIR}/data ${CMAKE_CURRENT_BINARY_DIR}/data)

function(kelvra_add_executable name)
  add_executable(${name} ${ARGN})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KELVRA_APPS_DIR}/${name}/bin)
  add_dependencies(${name} copy-data)
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E create_symlink ../apps/${name}/bin/${name} ${KELVRA_BIN_DIR}/${name})
endfunction()
