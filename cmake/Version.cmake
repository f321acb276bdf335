# The program's version: that of the newest release in the AppStream metadata (listed
# first). The program shows it (--version, the about page); the package carries it.
set(QUENLOR_METAINFO ${CMAKE_CURRENT_LIST_DIR}/../data/example.quenlor.Quenlor.metainfo.xml)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QUENLOR_METAINFO})
file(STRINGS ${QUENLOR_METAINFO} QUENLOR_NEWEST_RELEASE REGEX "<release version=" LIMIT_COUNT 1)
string(REGEX MATCH "version=\"([^\"]+)\"" QUENLOR_NEWEST_RELEASE "${QUENLOR_NEWEST_RELEASE}")
set(QUENLOR_VERSION ${CMAKE_MATCH_1})
if(NOT QUENLOR_VERSION)
  message(FATAL_ERROR "No <release version=...> in ${QUENLOR_METAINFO}")
endif()
