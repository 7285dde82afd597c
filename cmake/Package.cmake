# `cpack -G DEB` in the build folder: a Debian package made from the install
# rules (cmake/Install.cmake), installed under /usr.
set(CPACK_PACKAGE_NAME tuckbox)
set(CPACK_PACKAGE_VENDOR "Tuck box")
set(CPACK_PACKAGE_CONTACT "${TUCKBOX_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "folders as small live lists that can be kept on a shelf")
# One line of the control file each, within 80 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Tuck box shows a folder dropped on its window as a small live list of its"
  "entries, with mini icons. Entries open with a click and move by drag and"
  "drop; a list can be torn off onto a shelf, which can sit on the desktop"
  "and brings its lists back at every login.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The platform library lives in the package's private folder; the add-on
# library's and the programs' run paths name it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
  "${CMAKE_LIBRARY_OUTPUT_DIRECTORY}")
# What the program reads at run time besides the libraries it links.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "shared-mime-info, hicolor-icon-theme, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "adwaita-icon-theme")

# The autostart entry under /etc is the admin's to edit: dpkg keeps changes.
set(tuckbox_conffiles ${CMAKE_BINARY_DIR}/debian/conffiles)
file(WRITE ${tuckbox_conffiles} "/etc/xdg/autostart/tuckbox-shelf.desktop\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${tuckbox_conffiles})

include(CPack)
