# What `cmake --install` puts into the prefix: the two programs; the
# platform, the add-on library and the resource lister in a folder of their
# own; desktop entries, the application's icon, the man pages, the user's
# documentation (README, copyright, changelog) and the shelf's autostart
# entry (off until the user turns it on).
# (GNUInstallDirs and TUCKBOX_INSTALL_LIBDIR: the top CMakeLists.txt.)

# Programs find the libraries beside them wherever the prefix is moved to;
# the add-on library finds the platform in its own folder.
file(RELATIVE_PATH tuckbox_bin_to_lib "/${CMAKE_INSTALL_BINDIR}"
  "/${TUCKBOX_INSTALL_LIBDIR}")
set_target_properties(tuckbox shelfhost PROPERTIES
  INSTALL_RPATH "$ORIGIN/${tuckbox_bin_to_lib}")
set_target_properties(tuckbox_views listres PROPERTIES INSTALL_RPATH "$ORIGIN")

install(TARGETS tuckbox shelfhost RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS platform tuckbox_views
  LIBRARY DESTINATION ${TUCKBOX_INSTALL_LIBDIR})
# The resource lister stays beside the libraries: x11-utils has a listres
# of its own in /usr/bin.
install(TARGETS listres RUNTIME DESTINATION ${TUCKBOX_INSTALL_LIBDIR})

set(tuckbox_data ${CMAKE_SOURCE_DIR}/data)
install(FILES ${tuckbox_data}/tuckbox.desktop ${tuckbox_data}/tuckbox-shelf.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The man pages and the changelog, compressed as Debian wants them
# (gzip -9n: no name or time in the header, the same bytes every build).
configure_file(${tuckbox_data}/doc/changelog.in
  ${CMAKE_BINARY_DIR}/share/doc/tuckbox/changelog @ONLY)
set(tuckbox_gzipped)
foreach(source ${tuckbox_data}/man/tuckbox.1 ${tuckbox_data}/man/shelfhost.1
    ${CMAKE_BINARY_DIR}/share/doc/tuckbox/changelog)
  get_filename_component(name ${source} NAME)
  set(gzipped ${CMAKE_BINARY_DIR}/share/gzipped/${name}.gz)
  add_custom_command(OUTPUT ${gzipped}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${source} -DOUTPUT=${gzipped}
      -P ${CMAKE_SOURCE_DIR}/cmake/Gzip.cmake
    DEPENDS ${source} ${CMAKE_SOURCE_DIR}/cmake/Gzip.cmake
    COMMENT "Compressing ${name}"
    VERBATIM)
  list(APPEND tuckbox_gzipped ${gzipped})
endforeach()
add_custom_target(tuckbox_docs ALL DEPENDS ${tuckbox_gzipped})
set(tuckbox_gzipped_folder ${CMAKE_BINARY_DIR}/share/gzipped)
install(FILES ${tuckbox_gzipped_folder}/tuckbox.1.gz
  ${tuckbox_gzipped_folder}/shelfhost.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${tuckbox_data}/doc/README.md ${tuckbox_data}/doc/copyright
  ${tuckbox_gzipped_folder}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/tuckbox)

# The icon: drawn once as SVG, rendered at the sizes panels and menus ask
# for most. The build tree holds them as the prefix does (share/icons beside
# bin), so that programs run from either find their window icon.
set(tuckbox_icon ${tuckbox_data}/icons/tuckbox.svg)
set(tuckbox_icon_tree ${CMAKE_BINARY_DIR}/share/icons/hicolor)
configure_file(${tuckbox_icon} ${tuckbox_icon_tree}/scalable/apps/tuckbox.svg
  COPYONLY)
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(tuckbox_icon_pngs)
foreach(size 16 32 48)
  set(folder ${tuckbox_icon_tree}/${size}x${size}/apps)
  set(png ${folder}/tuckbox.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${tuckbox_icon}
    DEPENDS ${tuckbox_icon}
    COMMENT "Rendering the ${size} px application icon"
    VERBATIM)
  list(APPEND tuckbox_icon_pngs ${png})
  install(FILES ${png}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(tuckbox_icons ALL DEPENDS ${tuckbox_icon_pngs})
install(FILES ${tuckbox_icon}
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The autostart entry goes where the session looks for it: /etc/xdg for a
# prefix of /usr (also CPack's staging .../usr), else the prefix's own etc.
# It is decided at install time, since CPack installs to a prefix of its own.
install(CODE "set(tuckbox_autostart_source \"${tuckbox_data}/tuckbox-shelf-autostart.desktop\")")
install(CODE [[
  if(CMAKE_INSTALL_PREFIX MATCHES "(^|/)usr/*$")
    string(REGEX REPLACE "usr/*$" "" tuckbox_root "${CMAKE_INSTALL_PREFIX}")
  else()
    set(tuckbox_root "${CMAKE_INSTALL_PREFIX}/")
  endif()
  file(INSTALL "${tuckbox_autostart_source}"
    DESTINATION "${tuckbox_root}etc/xdg/autostart"
    RENAME tuckbox-shelf.desktop)
]])

# Installing (and so CPack) takes the build as it is: `cmake --build` first.
# A package made in a test never rebuilds the tree under the other tests.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
