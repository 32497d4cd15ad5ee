# Installs the game the freedesktop way under CMAKE_INSTALL_PREFIX and packs the same install as a
# Debian package:
#   bin/waveguard                                   the game
#   share/waveguard/                                the staged built-in resources
#   share/applications/org.waveguard.Waveguard.desktop
#   share/metainfo/org.waveguard.Waveguard.metainfo.xml
#   share/icons/hicolor/NxN/apps/org.waveguard.Waveguard.png, .../scalable/apps/...svg
# The installed game finds its resources relative to its own executable (WG_INSTALLED_RESOURCES),
# so the prefix can move (cmake --install --prefix, the package's /usr) without a rebuild.
include(GNUInstallDirs)

set(WG_APP_ID org.waveguard.Waveguard)
set(WG_DESKTOP_SOURCES "${CMAKE_SOURCE_DIR}/content/desktop")
set(WG_DESKTOP_STAGED "${CMAKE_BINARY_DIR}/desktop")

file(RELATIVE_PATH WG_INSTALLED_RESOURCES "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_DATADIR}/waveguard")
target_compile_definitions(wg_app PRIVATE WG_INSTALLED_RESOURCES="${WG_INSTALLED_RESOURCES}")

# The metainfo's releases are the patch notes, newest first; the game's version must be the newest
# of them (a test checks it), so a release is announced where the players read about it.
file(READ "${CMAKE_SOURCE_DIR}/content/tables/PatchNote.json" WG_PATCH_NOTES)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/content/tables/PatchNote.json")
string(JSON WG_NOTE_COUNT LENGTH "${WG_PATCH_NOTES}" data)
set(WG_NOTE_IDS)
if(WG_NOTE_COUNT GREATER 0)
  math(EXPR WG_NOTE_LAST "${WG_NOTE_COUNT} - 1")
  foreach(i RANGE ${WG_NOTE_LAST})
    string(JSON id MEMBER "${WG_PATCH_NOTES}" data ${i})
    list(APPEND WG_NOTE_IDS ${id})
  endforeach()
endif()
list(SORT WG_NOTE_IDS COMPARE NATURAL)
set(WG_METAINFO_RELEASES "")
foreach(id IN LISTS WG_NOTE_IDS)
  string(JSON version GET "${WG_PATCH_NOTES}" data ${id} Version)
  string(JSON date GET "${WG_PATCH_NOTES}" data ${id} DateStamp)
  string(JSON text GET "${WG_PATCH_NOTES}" data ${id} Text)
  # The notes' rich-text tags mean nothing outside the game; the rest is escaped for XML.
  string(REGEX REPLACE "<[^>]*>" "" text "${text}")
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(paragraphs "")
  foreach(line IN LISTS lines)
    if(NOT line STREQUAL "")
      string(APPEND paragraphs "        <p>${line}</p>\n")
    endif()
  endforeach()
  string(APPEND WG_METAINFO_RELEASES
    "    <release version=\"${version}\" date=\"${date}\">\n      <description>\n${paragraphs}      </description>\n    </release>\n")
  if(NOT DEFINED WG_NEWEST_NOTE)
    set(WG_NEWEST_NOTE ${version})
  endif()
endforeach()
string(REGEX REPLACE "\n$" "" WG_METAINFO_RELEASES "${WG_METAINFO_RELEASES}")
if(NOT WG_NEWEST_NOTE STREQUAL PROJECT_VERSION)
  message(WARNING "The newest patch note is ${WG_NEWEST_NOTE} but the game's version is ${PROJECT_VERSION}")
endif()

configure_file("${WG_DESKTOP_SOURCES}/${WG_APP_ID}.metainfo.xml.in" "${WG_DESKTOP_STAGED}/${WG_APP_ID}.metainfo.xml" @ONLY)
configure_file("${WG_DESKTOP_SOURCES}/${WG_APP_ID}.desktop" "${WG_DESKTOP_STAGED}/${WG_APP_ID}.desktop" COPYONLY)

# The icon theme's sizes, rasterised from the one drawing.
find_program(WG_RSVG_CONVERT rsvg-convert REQUIRED)
set(WG_ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(WG_ICON_SVG "${WG_DESKTOP_SOURCES}/waveguard.svg")
set(WG_ICON_FILES)
foreach(size IN LISTS WG_ICON_SIZES)
  set(dir "${WG_DESKTOP_STAGED}/icons/hicolor/${size}x${size}/apps")
  add_custom_command(OUTPUT "${dir}/${WG_APP_ID}.png"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
    COMMAND ${WG_RSVG_CONVERT} --width ${size} --height ${size} --output "${dir}/${WG_APP_ID}.png" "${WG_ICON_SVG}"
    DEPENDS "${WG_ICON_SVG}"
    VERBATIM)
  list(APPEND WG_ICON_FILES "${dir}/${WG_APP_ID}.png")
endforeach()
add_custom_target(wg_icons ALL DEPENDS ${WG_ICON_FILES})

install(TARGETS waveguard RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY "${WG_STAGED_RESOURCES}/" DESTINATION "${CMAKE_INSTALL_DATADIR}/waveguard")
install(FILES "${WG_DESKTOP_STAGED}/${WG_APP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${WG_DESKTOP_STAGED}/${WG_APP_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(DIRECTORY "${WG_DESKTOP_STAGED}/icons/" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons")
install(FILES "${WG_ICON_SVG}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps" RENAME "${WG_APP_ID}.svg")

# The Debian package: its library dependencies are read off the installed binary by dpkg-shlibdeps;
# the font the game falls back to is a file, not a library, so it is named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME waveguard)
set(CPACK_PACKAGE_VENDOR "The Waveguard developers")
set(CPACK_PACKAGE_CONTACT "The Waveguard developers <waveguard@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Side-view action game: hold the line against waves of enemies")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
include(CPack)
