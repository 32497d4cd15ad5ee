# Stages the built-in resources next to the executables: content/Resources is copied as it is, and
# the JSON table sources are compiled into the scrambled table files under Resources/Data.
set(WG_STAGED_RESOURCES "${CMAKE_BINARY_DIR}/Resources")
file(GLOB_RECURSE WG_CONTENT_FILES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/content/Resources/*")
set(WG_CONTENT_STAMP "${CMAKE_BINARY_DIR}/content.stamp")
set(WG_CONTENT_COMMANDS
  COMMAND ${CMAKE_COMMAND} -E copy_directory "${CMAKE_SOURCE_DIR}/content/Resources" "${WG_STAGED_RESOURCES}")
file(GLOB WG_TABLE_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/content/tables/*.json")
set(WG_CONTENT_DEPENDS ${WG_CONTENT_FILES})
if(WG_TABLE_SOURCES AND TARGET waveguard-tables)
  list(APPEND WG_CONTENT_COMMANDS
    COMMAND waveguard-tables check "${CMAKE_SOURCE_DIR}/content/tables"
    COMMAND waveguard-tables build "${CMAKE_SOURCE_DIR}/content/tables" "${WG_STAGED_RESOURCES}/Data")
  list(APPEND WG_CONTENT_DEPENDS ${WG_TABLE_SOURCES} waveguard-tables)
endif()
add_custom_command(OUTPUT ${WG_CONTENT_STAMP}
  ${WG_CONTENT_COMMANDS}
  COMMAND ${CMAKE_COMMAND} -E touch ${WG_CONTENT_STAMP}
  DEPENDS ${WG_CONTENT_DEPENDS}
  COMMENT "Staging content into ${WG_STAGED_RESOURCES}"
  VERBATIM)
add_custom_target(wg_content ALL DEPENDS ${WG_CONTENT_STAMP})
add_dependencies(waveguard wg_content)
