# SPDX-License-Identifier: MIT
# CPack: on Linux `cpack -G DEB` makes pelluna (the programs) and
# pelluna-dev (libraries, headers, CMake package, pkg-config file), with
# dependencies found by dpkg-shlibdeps; on Windows `cpack -G ZIP` makes
# pelluna-VERSION-win32.zip. Only for the top-level project: a parent
# project's packages stay its own.
if(NOT PROJECT_IS_TOP_LEVEL)
  return()
endif()
set(CPACK_PACKAGE_NAME pelluna)
set(CPACK_PACKAGE_VENDOR "The Pelluna authors")
# A reserved, undeliverable domain: the project has no mail host of its own.
set(CPACK_PACKAGE_CONTACT "Pelluna developers <pelluna@pelluna.invalid>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_COMPONENTS_ALL Runtime Development)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "water ripples over a picture in a small topmost window")
  set(CPACK_PACKAGE_FILE_NAME pelluna-${PROJECT_VERSION}-win32)
else()
  # Each package's description starts with its own synopsis; the long
  # lines carry no indent of their own (CPack adds Debian's one space).
  # No CPACK_PACKAGE_DESCRIPTION_SUMMARY: CPack would put it in front of both.
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME pelluna)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION graphics)
  set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
    "water ripples over a picture in a small topmost window
Pelluna shows a picture in a small popup window above the others and
animates water over it: an integer wave equation, drops from mouse clicks,
automatic rain, storm and a moving source, the picture refracted through
the surface. pelluna-render runs the same window code offline and writes
PNG frames, GIF or WebP animations and MP4 or WebM videos.")
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME pelluna-dev)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
  set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
    "integer water-ripple engine for C++ programs (static libraries)
The integer ripple engine (pelluna/ripple.h) and the headless Win32
stand-in it draws through (pelluna/headless.h), as static libraries, with
a CMake package (find_package(Pelluna CONFIG)) and a pkg-config file
(pelluna).")
endif()
include(CPack)
