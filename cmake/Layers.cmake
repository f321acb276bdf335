# Each layer of the program is a library whose headers are reachable only through the
# libraries that link it: a layer's folder is published under an include root of its own
# in the build tree, so an include of a layer that the includer does not link (one that
# runs upward, or sideways) finds no file and fails to build.

set(QUENLOR_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include)

# quenlor_publish_folder(<target> <root> <path>): the headers of the current source folder
# become "<path>/<header>" for <target> and for whatever links it, under the include root
# <root>.
function(quenlor_publish_folder target root path)
  set(root ${QUENLOR_INCLUDE_ROOTS}/${root})
  get_filename_component(parent ${root}/${path} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${path} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# quenlor_publish_headers(<target> <root> <folder> <header>...): only the named headers of
# the current source folder become "<folder>/<header>", under the include root <root>.
function(quenlor_publish_headers target root folder)
  set(root ${QUENLOR_INCLUDE_ROOTS}/${root})
  file(MAKE_DIRECTORY ${root}/${folder})
  foreach(header IN LISTS ARGN)
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${header} ${root}/${folder}/${header} SYMBOLIC)
  endforeach()
  target_include_directories(${target} INTERFACE ${root})
endfunction()
