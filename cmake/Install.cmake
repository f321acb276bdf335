# Installs the program like any desktop program (`cmake --install <build> [--prefix P]`):
# the program, the sample service and its launcher, menu entries, icons, AppStream
# metadata, manual pages and the licence, in the GNU folders under the prefix.
include(GNUInstallDirs)

install(TARGETS quenlor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS quenlor-sample-service RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/quenlor)

# ---- The sample-data launcher, in two copies: build/quenlor-sample (behind `make run`)
# names the built binaries; the installed one finds them relative to itself, so an
# installation under any prefix works.
set(SAMPLE_PROGRAM "$<TARGET_FILE:quenlor>")
set(SAMPLE_SERVICE "$<TARGET_FILE:quenlor-sample-service>")
configure_file(${QUENLOR_DATA_DIR}/quenlor-sample.in launcher/build-tree.in @ONLY)
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/quenlor-sample
  INPUT ${CMAKE_CURRENT_BINARY_DIR}/launcher/build-tree.in
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                   WORLD_READ WORLD_EXECUTE)
file(RELATIVE_PATH SAMPLE_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR}
  ${CMAKE_INSTALL_FULL_BINDIR}/quenlor)
file(RELATIVE_PATH SAMPLE_SERVICE ${CMAKE_INSTALL_FULL_BINDIR}
  ${CMAKE_INSTALL_FULL_LIBEXECDIR}/quenlor/quenlor-sample-service)
configure_file(${QUENLOR_DATA_DIR}/quenlor-sample.in launcher/quenlor-sample @ONLY)
install(PROGRAMS ${CMAKE_CURRENT_BINARY_DIR}/launcher/quenlor-sample
  DESTINATION ${CMAKE_INSTALL_BINDIR})

# ---- The menu entry (one: the program runs the sample service itself while no ticket host is
# set) and AppStream metadata.
install(FILES ${QUENLOR_DATA_DIR}/quenlor.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${QUENLOR_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# ---- The licence, where Debian keeps a package's copyright and licence.
install(FILES ${QUENLOR_LICENSE} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quenlor
  RENAME copyright)

# ---- Icons: the SVG, and PNGs of the sizes that menus and software centres use, drawn
# from it at build time (cmake/Icons.cmake).
install(FILES ${QUENLOR_ICON_SVG}
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
if(RSVG_CONVERT)
  set(icon_pngs)
  foreach(size 16 22 24 32 48 64 128 256 512)
    set(png ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}/quenlor.png)
    quenlor_icon_png(${size} ${png})
    list(APPEND icon_pngs ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_target(quenlor-icons ALL DEPENDS ${icon_pngs})
else()
  message(WARNING "rsvg-convert (librsvg2-bin) is missing: only the SVG icon is installed. "
                  "tools/install-deps.sh installs it.")
endif()

# ---- Manual pages, compressed as Debian keeps them.
find_program(GZIP gzip REQUIRED)
set(man_pages)
foreach(page quenlor.1 quenlor-sample.1)
  set(compressed ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man
    COMMAND ${GZIP} -9 -n -c ${QUENLOR_DATA_DIR}/${page} > ${compressed}
    DEPENDS ${QUENLOR_DATA_DIR}/${page}
    COMMENT "Compressing the manual page ${page}")
  list(APPEND man_pages ${compressed})
endforeach()
add_custom_target(quenlor-man-pages ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
