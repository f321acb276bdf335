# The Windows programs' own resources, compiled with windres into objects that the link
# takes in whole (an object in an archive would be left out, since nothing refers to it).
#   quenlor_windows_version(<target> <description>): the version resource of <target>:
#     ProductName Quenlor, <description> as its FileDescription, the project's version
#     (cmake/Version.cmake) as FileVersion and ProductVersion, CompanyName and
#     LegalCopyright from the licence.
#   quenlor_windows_icon(<ico>): the rule that packs <ico> (16, 24, 32, 48 and 256 pixels,
#     the largest as PNG inside it) from the PNGs of cmake/Icons.cmake, in the current folder.
if(NOT WIN32)
  function(quenlor_windows_version)
  endfunction()
  return()
endif()

find_program(ICOTOOL icotool REQUIRED)
if(NOT RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert (librsvg2-bin) is missing: tools/install-deps.sh windows "
                      "installs it.")
endif()
set(QUENLOR_VERSION_RC_IN ${CMAKE_CURRENT_LIST_DIR}/version.rc.in)

function(quenlor_windows_version target description)
  set(QUENLOR_FILE_DESCRIPTION ${description})
  set(QUENLOR_ORIGINAL_FILENAME ${target}.exe)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  set(object ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.o)
  configure_file(${QUENLOR_VERSION_RC_IN} ${rc} @ONLY)
  add_custom_command(OUTPUT ${object}
    COMMAND ${CMAKE_RC_COMPILER} -O coff -i ${rc} -o ${object}
    DEPENDS ${rc}
    COMMENT "Compiling the version resource of ${target}")
  add_custom_target(${target}_version_resource DEPENDS ${object})
  add_dependencies(${target} ${target}_version_resource)
  target_link_libraries(${target} PRIVATE ${object})
endfunction()

function(quenlor_windows_icon ico)
  set(pngs)
  set(arguments)
  foreach(size 16 24 32 48 256)
    set(png ${CMAKE_CURRENT_BINARY_DIR}/icons/quenlor-${size}.png)
    quenlor_icon_png(${size} ${png})
    list(APPEND pngs ${png})
    # Windows Vista and later read the 256-pixel image stored as PNG; the small ones are
    # kept as bitmaps, which every reader of icons understands.
    if(size EQUAL 256)
      list(APPEND arguments --raw=${png})
    else()
      list(APPEND arguments ${png})
    endif()
  endforeach()
  add_custom_command(OUTPUT ${ico}
    COMMAND ${ICOTOOL} --create --output=${ico} ${arguments}
    DEPENDS ${pngs}
    COMMENT "Packing the program's icon" VERBATIM)
endfunction()
