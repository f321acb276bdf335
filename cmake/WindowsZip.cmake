# build-windows/<arch>/quenlor-<version>-windows-<arch>.zip: the program, the sample
# service, the launcher that runs the one against the other, the read-me and the licence,
# all at the top of the archive. Built with the programs; tools/windows-test.sh checks its
# file list.
set(QUENLOR_PACKAGE_NAME quenlor-${QUENLOR_VERSION}-windows-${CMAKE_SYSTEM_PROCESSOR})
set(QUENLOR_ZIP_DIR ${CMAKE_BINARY_DIR}/${QUENLOR_PACKAGE_NAME})
set(QUENLOR_ZIP ${CMAKE_BINARY_DIR}/${QUENLOR_PACKAGE_NAME}.zip)
set(QUENLOR_ZIP_FILES quenlor.exe quenlor-sample-service.exe quenlor-sample.cmd README.txt
  LICENSE.txt)
set(text_script ${CMAKE_SOURCE_DIR}/cmake/WindowsText.cmake)
add_custom_command(
  OUTPUT ${QUENLOR_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${QUENLOR_ZIP_DIR} ${QUENLOR_ZIP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QUENLOR_ZIP_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:quenlor> $<TARGET_FILE:quenlor-sample-service>
          ${QUENLOR_ZIP_DIR}
  COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_SOURCE_DIR}/data/quenlor-sample.cmd
          -DOUT=${QUENLOR_ZIP_DIR}/quenlor-sample.cmd -P ${text_script}
  COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_SOURCE_DIR}/data/README-windows.txt
          -DOUT=${QUENLOR_ZIP_DIR}/README.txt -DBOM=ON -P ${text_script}
  COMMAND ${CMAKE_COMMAND} -DIN=${QUENLOR_LICENSE} -DOUT=${QUENLOR_ZIP_DIR}/LICENSE.txt
          -P ${text_script}
  COMMAND ${CMAKE_COMMAND} -E chdir ${QUENLOR_ZIP_DIR}
          ${CMAKE_COMMAND} -E tar cf ${QUENLOR_ZIP} --format=zip ${QUENLOR_ZIP_FILES}
  DEPENDS quenlor quenlor-sample-service ${CMAKE_SOURCE_DIR}/data/quenlor-sample.cmd
          ${CMAKE_SOURCE_DIR}/data/README-windows.txt ${QUENLOR_LICENSE} ${text_script}
  COMMENT "Packing ${QUENLOR_PACKAGE_NAME}.zip"
  VERBATIM)
add_custom_target(quenlor-windows-zip ALL DEPENDS ${QUENLOR_ZIP})
