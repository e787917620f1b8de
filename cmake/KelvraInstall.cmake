# `cmake --install` puts the public headers under include/kelvra/ (the kit's detail/, its
# private side, stays in the tree), the libraries under lib/, a CMake package
# (find_package(Kelvra CONFIG): Kelvra::kit, Kelvra::video, Kelvra::sound, Kelvra::effects,
# Kelvra::water, Kelvra::soundSource, Kelvra::control, Kelvra::panel) and a pkg-config file (kelvra.pc, the
# kit, the framework and the water) that both find the Debian libraries they link.
include(CMakePackageConfigHelpers)

set_target_properties(kit PROPERTIES EXPORT_NAME kit OUTPUT_NAME kelvra-kit)
set_target_properties(kelvra PROPERTIES EXPORT_NAME effects OUTPUT_NAME kelvra-effects)
set_target_properties(kelvraWater PROPERTIES EXPORT_NAME water OUTPUT_NAME kelvra-water)
set_target_properties(kitVideo PROPERTIES EXPORT_NAME video OUTPUT_NAME kelvra-video)
set_target_properties(kitSound PROPERTIES EXPORT_NAME sound OUTPUT_NAME kelvra-sound)
set_target_properties(kelvraSound PROPERTIES EXPORT_NAME soundSource OUTPUT_NAME kelvra-sound-source)
set_target_properties(kelvraControl PROPERTIES EXPORT_NAME control OUTPUT_NAME kelvra-control)
set_target_properties(kelvraPanel PROPERTIES EXPORT_NAME panel OUTPUT_NAME kelvra-panel)
target_include_directories(kitVideo PUBLIC
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/kelvra/kit/video>)
target_include_directories(kitSound PUBLIC
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/kelvra/kit/sound>)
target_include_directories(kelvraSound PUBLIC
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/kelvra/Kelvra/sound>)
target_include_directories(kelvraControl PUBLIC
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/kelvra/Kelvra/control>)
target_include_directories(kelvraPanel PUBLIC
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/kelvra/Kelvra/control>)

install(TARGETS kit kitVideo kitSound kelvra kelvraWater kelvraSound kelvraControl kelvraPanel
  EXPORT KelvraTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/kit/
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kelvra/kit FILES_MATCHING PATTERN "*.h"
  PATTERN detail EXCLUDE
  # The web backends: the canvas window and the core-profile drawing path over GLES 3.
  PATTERN ofAppCanvasWindow.h EXCLUDE PATTERN ofCoreDraw.h EXCLUDE)
install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/addons/Kelvra/src/
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kelvra/Kelvra FILES_MATCHING PATTERN "*.h")

set(KELVRA_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Kelvra)
install(EXPORT KelvraTargets NAMESPACE Kelvra:: DESTINATION ${KELVRA_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/KelvraConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/KelvraConfig.cmake INSTALL_DESTINATION ${KELVRA_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/KelvraConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/KelvraConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/KelvraConfigVersion.cmake DESTINATION ${KELVRA_CMAKE_DIR})

# The prefix is found from where the .pc file lies, so the install can go anywhere.
file(RELATIVE_PATH KELVRA_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
configure_file(${CMAKE_CURRENT_LIST_DIR}/kelvra.pc.in ${CMAKE_CURRENT_BINARY_DIR}/kelvra.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/kelvra.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
