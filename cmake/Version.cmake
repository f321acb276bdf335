# The one version the project keeps: that of the newest release in the AppStream metadata
# (listed first). The Debian package, the Windows version resources, the zips and the
# installers all carry it. QUENLOR_VERSION_NUMBERS is it as four numbers, 1.2.3 giving
# 1,2,3,0, as a Windows version resource writes it.
set(QUENLOR_DATA_DIR ${CMAKE_CURRENT_LIST_DIR}/../data)
set(QUENLOR_METAINFO ${QUENLOR_DATA_DIR}/example.quenlor.Quenlor.metainfo.xml)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QUENLOR_METAINFO})

file(STRINGS ${QUENLOR_METAINFO} QUENLOR_NEWEST_RELEASE REGEX "<release version=" LIMIT_COUNT 1)
string(REGEX MATCH "version=\"([^\"]+)\"" QUENLOR_NEWEST_RELEASE "${QUENLOR_NEWEST_RELEASE}")
set(QUENLOR_VERSION ${CMAKE_MATCH_1})
if(NOT QUENLOR_VERSION MATCHES "^[0-9]+(\\.[0-9]+)?(\\.[0-9]+)?(\\.[0-9]+)?$")
  message(FATAL_ERROR "No <release version=\"N[.N[.N[.N]]]\"> in ${QUENLOR_METAINFO}")
endif()
string(REPLACE "." ";" QUENLOR_VERSION_NUMBERS ${QUENLOR_VERSION})
list(LENGTH QUENLOR_VERSION_NUMBERS count)
while(count LESS 4)
  list(APPEND QUENLOR_VERSION_NUMBERS 0)
  math(EXPR count "${count} + 1")
endwhile()
string(REPLACE ";" "," QUENLOR_VERSION_NUMBERS "${QUENLOR_VERSION_NUMBERS}")

# The holder of the copyright, as the licence (LICENSE at the root) names it.
set(QUENLOR_LICENSE ${CMAKE_CURRENT_LIST_DIR}/../LICENSE)
file(STRINGS ${QUENLOR_LICENSE} QUENLOR_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
string(REGEX REPLACE "^Copyright \\(c\\) [0-9, -]+ " "" QUENLOR_COMPANY "${QUENLOR_COPYRIGHT}")
if(NOT QUENLOR_COPYRIGHT OR QUENLOR_COMPANY STREQUAL QUENLOR_COPYRIGHT)
  message(FATAL_ERROR "No line \"Copyright (c) YEAR HOLDER\" in ${QUENLOR_LICENSE}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QUENLOR_LICENSE})
