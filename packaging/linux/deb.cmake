# The Debian package: /usr/bin/tavori, a menu entry, the icon in the hicolor
# theme, manual pages, and the copyright and changelog files Debian expects.
set(deb_sources ${CMAKE_CURRENT_LIST_DIR})
set(deb_files ${CMAKE_BINARY_DIR}/packaging/deb)
set(TAVORI_DEB_RELEASE 1)
set(TAVORI_DEB_VERSION ${PROJECT_VERSION}-${TAVORI_DEB_RELEASE})

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

include(${deb_sources}/icons.cmake)
include(${deb_sources}/documents.cmake)

install(TARGETS tavori RUNTIME DESTINATION bin)
# Stripped as Debian strips a program: no symbols, no .comment or .note section.
install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
  --remove-section=.note \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/tavori\"
  COMMAND_ERROR_IS_FATAL ANY)")
install(FILES ${deb_sources}/org.example.tavori.Tavori.desktop DESTINATION share/applications)
install(FILES ${deb_sources}/lintian-overrides DESTINATION share/lintian/overrides
        RENAME ${CPACK_PACKAGE_NAME})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${TAVORI_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TAVORI_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TAVORI_PUBLISHER_URL}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Qt 6 Widgets and the X libraries come from dpkg-shlibdeps. The window's Chinese
# texts need a CJK font; at 9 points its content fits 520x470 with WenQuanYi
# Micro Hei, so that one comes first (taller faces and larger desktop fonts
# make the window grow to its content).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei | fonts-noto-cjk")
# The window of a Wayland session's portal backend is a native Wayland one;
# without the plugin the program runs through XWayland as on X11.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Tavori deletes items in another application one by one. Rest the pointer on
an item's delete button and press F6, on the button that confirms the
deletion and press F7, then press F8: round after round Tavori clicks the
delete point, then the confirm point, with the count and delays set in its
window, until the count is done, F9 is pressed, or the pointer is pushed into
a corner of the screen (emergency stop).

The window's texts are in Simplified Chinese. Tavori clicks in an X11
session, and on GNOME 46 or later and KDE Plasma 6 it clicks native Wayland
windows through the desktop portals (xdg-desktop-portal-gnome or -kde, with
PipeWire); the desktop asks for permission at every start. Without those
portals it runs through XWayland, where only X11 windows can be clicked, and
its status line says so.")
