# What a user installs: on Linux a .deb with the program, its menu entry, icons
# and manual pages; on Windows a .zip with tavori.exe, the licence and 使用说明.txt.
# scripts/package builds the files these rules install and runs cpack.
if(NOT TARGET tavori)
  return()  # no backend for this platform yet, so no program to package
endif()

# One drawing is the icon everywhere: tavori.exe's .ico and the Linux theme icons.
set(TAVORI_ICON_SVG ${PROJECT_SOURCE_DIR}/packaging/icons/tavori.svg)
set(TAVORI_MAINTAINER "Tavori developers <tavori@example.org>")

set(CPACK_PACKAGE_NAME tavori)
set(CPACK_PACKAGE_VENDOR "Tavori developers")
set(CPACK_PACKAGE_CONTACT "${TAVORI_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_HOMEPAGE_URL "${TAVORI_PUBLISHER_URL}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_THREADS 2)  # the machine's two cores are shared

# The package needs only the program and the files drawn or compressed for it:
# cpack must not build every test first (scripts/package builds
# tavori_package_files instead).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
add_custom_target(tavori_package_files)
add_dependencies(tavori_package_files tavori)

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/windows/zip.cmake)
else()
  include(${CMAKE_CURRENT_LIST_DIR}/linux/deb.cmake)
endif()

include(CPack)
