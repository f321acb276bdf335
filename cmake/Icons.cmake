# The program's icon at a given size, drawn at build time from the SVG in data/icons (the
# 16-pixel one from its own drawing on a 16-pixel grid, which stays sharp where the large
# drawing would blur). quenlor_icon_png(<size> <png>) adds the rule that makes <png> in
# the current folder; the Linux installation and the Windows .ico both take their PNGs
# from it.
set(QUENLOR_ICON_SVG ${CMAKE_CURRENT_LIST_DIR}/../data/icons/quenlor.svg)
set(QUENLOR_ICON_SVG_16 ${CMAKE_CURRENT_LIST_DIR}/../data/icons/quenlor-16.svg)

function(quenlor_icon_png size png)
  set(svg ${QUENLOR_ICON_SVG})
  if(size EQUAL 16)
    set(svg ${QUENLOR_ICON_SVG_16})
  endif()
  get_filename_component(folder ${png} DIRECTORY)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${svg}
    DEPENDS ${svg}
    COMMENT "Drawing the ${size}x${size} icon" VERBATIM)
endfunction()

find_program(RSVG_CONVERT rsvg-convert)
