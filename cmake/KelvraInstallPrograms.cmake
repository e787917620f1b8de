# With the programs built, `cmake --install` also gives a whole kit: the demo and the
# tools in bin/, the demo's data folder in share/kelvra/data/ (where an installed program
# looks for it) and the example effects in share/kelvra/effects/.
install(TARGETS waterDemo waterRender waterBench effectPlayer RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/kelvra/data)
install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/examples/effects/
  DESTINATION ${CMAKE_INSTALL_DATADIR}/kelvra/effects)
