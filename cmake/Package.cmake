# `make package`: a Debian package of what cmake/Install.cmake installs, under /usr.
# Its dependencies are those that dpkg-shlibdeps finds for the binaries, plus what the
# program needs at run time without linking to it: the CJK font of the window's layout, the
# toolkit's display plug-ins and the helper process that renders the browser control's pages.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quenlor)
set(CPACK_PACKAGE_VERSION ${QUENLOR_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quenlor developers")
set(CPACK_PACKAGE_CONTACT "The Quenlor developers <developers@quenlor.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "remaining train tickets between two stations")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Quenlor is a small desktop program for rail travellers in mainland China. It
asks the railway ticketing service how many tickets are left on the trains
between two stations on a chosen day and shows one row per train with its
number, stations, times, travel time and the count left in every seat and
berth class.
.
Until a ticketing host is set, the program starts its bundled sample
service itself and answers with sample data.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quenlor.example/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-arphic-uming, qt6-qpa-plugins, libqt6webenginecore6-bin, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
include(CPack)
