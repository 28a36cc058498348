# What `cmake --install` puts where (GNUInstallDirs): the program in bin/, its
# data in share/folioscope/, and what the desktop needs to know of it.

set(_linux "${PROJECT_SOURCE_DIR}/resources/linux")
set(_app_id org.folioscope.Viewer)

install(TARGETS fscview RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

# Language packs, help pages, and every template that resources/ holds at its
# top (the folder-listing template among them).
install(DIRECTORY "${PROJECT_SOURCE_DIR}/resources/lang/" DESTINATION "${FSC_INSTALL_DATA_DIR}"
        FILES_MATCHING PATTERN "*.lng")
install(DIRECTORY "${PROJECT_SOURCE_DIR}/resources/help" DESTINATION "${FSC_INSTALL_DATA_DIR}")
file(GLOB _templates CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/resources/*.dtt")
install(FILES ${_templates} DESTINATION "${FSC_INSTALL_DATA_DIR}")

# Samples: the examples as committed, with the SQLite database built from its
# script (it is never committed).
install(DIRECTORY "${PROJECT_SOURCE_DIR}/examples/" DESTINATION "${FSC_INSTALL_DATA_DIR}/samples"
        PATTERN "*.sqlite" EXCLUDE PATTERN "*.new" EXCLUDE PATTERN ".*" EXCLUDE)
find_program(FSC_SQLITE3 sqlite3)
if(FSC_SQLITE3)
  set(_sample_db "${PROJECT_BINARY_DIR}/samples/sales.sqlite")
  add_custom_command(OUTPUT "${_sample_db}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${PROJECT_BINARY_DIR}/samples"
    COMMAND ${CMAKE_COMMAND} -E remove -f "${_sample_db}"
    COMMAND "${FSC_SQLITE3}" "${_sample_db}" ".read ${PROJECT_SOURCE_DIR}/examples/sales.sql"
    DEPENDS "${PROJECT_SOURCE_DIR}/examples/sales.sql"
    COMMENT "Building the sample database")
  add_custom_target(fsc_sample_database ALL DEPENDS "${_sample_db}")
  install(FILES "${_sample_db}" DESTINATION "${FSC_INSTALL_DATA_DIR}/samples")
else()
  message(WARNING "sqlite3 not found: the sample database is not installed (scripts/install-deps)")
endif()

# Desktop entry, file types, thumbnailer, AppStream data.
install(FILES "${_linux}/${_app_id}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${_linux}/${_app_id}.mime.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/mime/packages"
        RENAME "${_app_id}.xml")
install(FILES "${_linux}/folioscope.thumbnailer" DESTINATION "${CMAKE_INSTALL_DATADIR}/thumbnailers")
install(FILES "${_linux}/${_app_id}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${_linux}/fscview.bash-completion" DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions"
        RENAME fscview)

# Icons: the SVG, and PNGs of the usual sizes drawn from it at build time.
install(FILES "${_linux}/icons/${_app_id}.svg" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
set(FSC_ICON_SIZES 16 22 24 32 48 64 128 256 512)
find_program(FSC_RSVG_CONVERT rsvg-convert)
if(FSC_RSVG_CONVERT)
  set(_pngs)
  foreach(size IN LISTS FSC_ICON_SIZES)
    set(_png "${PROJECT_BINARY_DIR}/icons/${size}x${size}/${_app_id}.png")
    add_custom_command(OUTPUT "${_png}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${PROJECT_BINARY_DIR}/icons/${size}x${size}"
      COMMAND "${FSC_RSVG_CONVERT}" -w ${size} -h ${size} -o "${_png}" "${_linux}/icons/${_app_id}.svg"
      DEPENDS "${_linux}/icons/${_app_id}.svg")
    list(APPEND _pngs "${_png}")
    install(FILES "${_png}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
  endforeach()
  add_custom_target(fsc_icons ALL DEPENDS ${_pngs})
else()
  message(WARNING "rsvg-convert not found: only the scalable icon is installed (scripts/install-deps)")
endif()

# The manual page, with the version and the data folder filled in: in the build
# tree for the tests, and at install time for the prefix actually installed to
# (a package installs to /usr whatever the build was configured with).
set(FSC_VERSION "${PROJECT_VERSION}")
set(FSC_DATADIR "${CMAKE_INSTALL_FULL_DATADIR}")
configure_file("${_linux}/fscview.1" "${PROJECT_BINARY_DIR}/man/fscview.1" @ONLY)
install(CODE "
  set(FSC_VERSION \"${PROJECT_VERSION}\")
  set(FSC_DATADIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}\")
  set(_man \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1/fscview.1\")
  message(STATUS \"Installing: \${_man}\")
  configure_file(\"${_linux}/fscview.1\" \"\${_man}\" @ONLY)
")
