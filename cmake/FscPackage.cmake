# A Debian package of the installed layout: `cpack -G DEB` in the build folder.
# Library dependencies come from dpkg-shlibdeps; what the program loads at run
# time without linking it (Qt's platform and SQL plugins, fonts) is named here.

set(CPACK_PACKAGE_NAME folioscope)
set(CPACK_PACKAGE_VENDOR Folioscope)
set(CPACK_PACKAGE_CONTACT "Folioscope developers <developers@folioscope.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Viewer for database reports")
set(CPACK_PACKAGE_DESCRIPTION
    "Folioscope Viewer opens report templates (.dtt) and static reports (.stt),
binds templates to their data (SQL databases, Firebird, folder listings, text
files), and shows, prints or exports the pages as text, HTML, spreadsheets,
pictures or static reports, in a window or unattended from the command line.")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY folioscope)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
# Windows need the xcb platform plugin and headless runs the offscreen one;
# sample and file databases need the SQLite driver. The libraries the program
# opens on first use instead of linking (src/platform/deferred_*.cpp) are
# unseen by dpkg-shlibdeps, so they are named here.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, libqt6sql6-sqlite, libcups2, libmariadb3, libwmf-0.2-7, libwmflite-0.2-7, libemf2svg1, libxlsxwriter4, libfreexl1, libminizip1, libdeflate0")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "fonts-liberation2, libqt6sql6-psql, libqt6sql6-ibase, libqt6sql6-odbc, libqt6sql6-mysql, libqt6svg6, shared-mime-info, desktop-file-utils, hicolor-icon-theme")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups, xdg-utils")

set(CPACK_GENERATOR DEB)
include(CPack)
