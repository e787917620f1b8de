# The Debian libraries the kit links. The installed package's configuration file runs
# this same file, so a project using the package finds them the same way.
find_package(PkgConfig REQUIRED)
foreach(module EPOXY:epoxy EGL:egl GLUT:glut X11:x11 TURBOJPEG:libturbojpeg)
  string(REPLACE ":" ";" module ${module})
  list(GET module 0 prefix)
  list(GET module 1 name)
  if(NOT TARGET PkgConfig::${prefix})
    # Global, so that targets of a project that adds this tree as a subdirectory see them.
    pkg_check_modules(${prefix} REQUIRED IMPORTED_TARGET GLOBAL ${name})
  endif()
endforeach()
find_package(PNG REQUIRED)
find_package(Threads REQUIRED)
