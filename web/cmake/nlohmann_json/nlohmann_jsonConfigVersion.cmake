# The version of Debian's package, whose headers the configuration beside this file uses.
file(STRINGS /usr/include/nlohmann/detail/abi_macros.hpp major REGEX "#define NLOHMANN_JSON_VERSION_MAJOR")
string(REGEX REPLACE "[^0-9]*([0-9]+).*" "\\1" PACKAGE_VERSION "${major}")
set(PACKAGE_VERSION_COMPATIBLE FALSE)
if(PACKAGE_FIND_VERSION_MAJOR EQUAL PACKAGE_VERSION)
  set(PACKAGE_VERSION_COMPATIBLE TRUE)
endif()
