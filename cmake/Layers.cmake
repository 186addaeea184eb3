# quarn_layer(<target> <folder>): makes <folder> of the source tree the
# target's own, and the only one it publishes. Each target gets an include
# root in the build tree holding a single link, <folder> -> the source
# folder; a target sees exactly the roots of the targets it links. So an
# include of a folder the target does not link (above all app/ from below)
# finds no file and fails to compile.
function(quarn_layer target folder)
  set(root ${CMAKE_BINARY_DIR}/layers/${folder})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
endfunction()
