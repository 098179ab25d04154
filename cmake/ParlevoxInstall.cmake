# Where `cmake --install` puts the programs and their desktop files (FHS and freedesktop.org
# layout below the prefix), and the two Debian packages CPack makes from the same rules:
#   client: parlevox (the client and the store tool)
#   server: parlevox-translation-server (the server, its systemd unit, the example configuration)
# Nothing installed names the source or build folder: paths come from the prefix at install time.
include(GNUInstallDirs)

set(PARLEVOX_APP_ID example.brevanto.Parlevox)
set(pkg_dir ${PROJECT_SOURCE_DIR}/packaging)
set(pkg_out ${PROJECT_BINARY_DIR}/packaging)

find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(GZIP gzip REQUIRED)

# --- Programs -----------------------------------------------------------------------------------
install(TARGETS parlevox parlevox-registry RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        COMPONENT client)
install(TARGETS parlevox-translation-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        COMPONENT server)

# --- Built data: icons at every size from the one drawing, compressed man pages and changelogs --
set(icon_svg ${pkg_dir}/icons/${PARLEVOX_APP_ID}.svg)
set(built_data)
foreach(size 16 22 24 32 48 64 128 256 512)
  set(png ${pkg_out}/icons/${size}x${size}/${PARLEVOX_APP_ID}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${pkg_out}/icons/${size}x${size}
    COMMAND ${RSVG_CONVERT} --width=${size} --height=${size} --format=png --output=${png}
            ${icon_svg}
    DEPENDS ${icon_svg} VERBATIM)
  list(APPEND built_data ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          COMPONENT client)
endforeach()

# gzip -n: no name or time stamp in the file, so a rebuild gives the same package.
function(parlevox_gzip input output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${GZIP} -9nc ${input} > ${output}
    DEPENDS ${input} VERBATIM)
  set(built_data ${built_data} ${output} PARENT_SCOPE)
endfunction()

set(man_pages parlevox parlevox-registry parlevox-translation-server)
foreach(page IN LISTS man_pages)
  configure_file(${pkg_dir}/man/${page}.1.in ${pkg_out}/man/${page}.1 @ONLY)
  parlevox_gzip(${pkg_out}/man/${page}.1 ${pkg_out}/man/${page}.1.gz)
endforeach()
parlevox_gzip(${pkg_dir}/debian/changelog ${pkg_out}/changelog.gz)
add_custom_target(packaging_data ALL DEPENDS ${built_data})

# --- Client -------------------------------------------------------------------------------------
install(FILES ${pkg_out}/man/parlevox.1.gz ${pkg_out}/man/parlevox-registry.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT client)
install(FILES ${pkg_dir}/${PARLEVOX_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT client)
install(FILES ${pkg_dir}/${PARLEVOX_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT client)
install(FILES ${icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        COMPONENT client)
install(FILES ${pkg_dir}/debian/copyright ${pkg_out}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/parlevox COMPONENT client)

# --- Server -------------------------------------------------------------------------------------
install(FILES ${pkg_out}/man/parlevox-translation-server.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT server)
install(FILES ${pkg_dir}/debian/copyright ${pkg_out}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/parlevox-translation-server COMPONENT server)
install(FILES ${PROJECT_SOURCE_DIR}/server/parlevox-translation-server.conf.example
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/parlevox-translation-server/examples
        RENAME translation-server.conf COMPONENT server)
# The unit names the installed server and its configuration, so it is written when the prefix
# is known: at install time (CPack installs to /usr; `cmake --install --prefix` anywhere).
# Under /usr the unit and configuration go where Debian 12 keeps them: /lib/systemd/system, /etc.
install(CODE "
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    set(unit_dir /lib/systemd/system)
    set(conf_dir /etc/parlevox)
  else()
    set(unit_dir \${CMAKE_INSTALL_PREFIX}/lib/systemd/system)
    set(conf_dir \${CMAKE_INSTALL_PREFIX}/etc/parlevox)
  endif()
  set(bin_dir \${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR})
  file(READ \"${PROJECT_SOURCE_DIR}/server/parlevox-translation-server.service\" unit)
  string(REPLACE \"/usr/bin/\" \"\${bin_dir}/\" unit \"\${unit}\")
  string(REPLACE \"/etc/parlevox/\" \"\${conf_dir}/\" unit \"\${unit}\")
  file(WRITE \"${pkg_out}/parlevox-translation-server.service\" \"\${unit}\")
  file(INSTALL \"${pkg_out}/parlevox-translation-server.service\"
       DESTINATION \"\${unit_dir}\" FILE_PERMISSIONS OWNER_READ OWNER_WRITE
       GROUP_READ WORLD_READ)
" COMPONENT server)

# --- Debian packages ----------------------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME parlevox)
set(CPACK_PACKAGE_VENDOR Brevanto)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Brevanto Parlevox team <parlevox@brevanto.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Installs with the prefix /usr below DESTDIR, so the unit written at install time names /usr.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL client server)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.brevanto.example/parlevox)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_CLIENT_PACKAGE_NAME parlevox)
set(CPACK_DEBIAN_CLIENT_PACKAGE_SECTION net)
set(CPACK_DEBIAN_CLIENT_DESCRIPTION "IRC and IRCX chat client with translation
Parlevox is a desktop chat client for IRC and IRCX servers with machine
translation built into the conversation. Every room has three languages:
the one you type in, the one you read in, and the one the room speaks.
Lines are translated through a Parlevox translation server.

This package also holds parlevox-registry, the command-line tool for the
settings store.")
# What the libraries load at run time, which dpkg-shlibdeps cannot see: the window-system
# plugins, the SVG image plugin (the icons), the sound backends and the language detector (loaded
# on first use).
set(CPACK_DEBIAN_CLIENT_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6, libcld2-0")
set(CPACK_DEBIAN_CLIENT_PACKAGE_RECOMMENDS
    "dbus-user-session | dbus-x11, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good")
set(CPACK_DEBIAN_CLIENT_PACKAGE_SUGGESTS parlevox-translation-server)

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME parlevox-translation-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SERVER_DESCRIPTION "translation server for the Parlevox chat client
parlevox-translation-server answers the translation calls of Parlevox
clients over DCE/RPC on TCP. Each direction between English, French,
German, Italian, Portuguese and Spanish is served by Apertium, by a
phrase table or by a LibreTranslate service.

The package holds the server, its systemd unit and an example
configuration.")
# The Apertium engine and the language pairs the example configuration serves (through Spanish).
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS
    "apertium, apertium-eng-spa, apertium-fr-es, apertium-spa-ita, apertium-es-pt")

include(CPack)
