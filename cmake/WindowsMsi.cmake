# build-windows/<arch>/quenlor-<version>-<arch>.msi: the installer of the zip's files
# (data/quenlor.wxs), built with wixl from the folder that the zip is packed from.
# tools/windows-msi-test.sh installs and uninstalls it under Wine.
find_program(WIXL wixl REQUIRED)
set(QUENLOR_MSI ${CMAKE_BINARY_DIR}/quenlor-${QUENLOR_VERSION}-${CMAKE_SYSTEM_PROCESSOR}.msi)
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  set(wixl_arch x64)
else()
  set(wixl_arch x86)
endif()
# wixl takes the files' sources relative to the .wxs: it is copied beside their folder.
configure_file(${CMAKE_SOURCE_DIR}/data/quenlor.wxs ${CMAKE_BINARY_DIR}/quenlor.wxs COPYONLY)
get_filename_component(files_folder ${QUENLOR_ZIP_DIR} NAME)
add_custom_command(
  OUTPUT ${QUENLOR_MSI}
  COMMAND ${WIXL} --arch ${wixl_arch} -D Version=${QUENLOR_VERSION}
          -D Arch=${CMAKE_SYSTEM_PROCESSOR} -D Files=${files_folder}
          --output ${QUENLOR_MSI} ${CMAKE_BINARY_DIR}/quenlor.wxs
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  DEPENDS quenlor-windows-zip ${QUENLOR_ZIP} ${CMAKE_BINARY_DIR}/quenlor.wxs
  COMMENT "Building quenlor-${QUENLOR_VERSION}-${CMAKE_SYSTEM_PROCESSOR}.msi"
  VERBATIM)
add_custom_target(quenlor-windows-msi ALL DEPENDS ${QUENLOR_MSI})
