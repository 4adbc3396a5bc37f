# SPDX-License-Identifier: GPL-2.0-or-later
# Every layer's headers are included from the tree's root ("pc/Machine.h"), yet a target sees
# only the layers it links: each layer exports a folder of its own in the build tree that holds
# one link, named as the layer's folder, to its sources.
function(vorn_layer_root out dir)
  set(root ${CMAKE_BINARY_DIR}/layers/${dir})
  if(NOT EXISTS ${root}/${dir})
    get_filename_component(parent ${root}/${dir} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${dir} ${root}/${dir} SYMBOLIC)
  endif()
  set(${out} ${root} PARENT_SCOPE)
endfunction()

# A library `target` built from the layer folder `dir`, exporting that folder to what links it.
function(vorn_layer target dir)
  vorn_layer_root(root ${dir})
  target_include_directories(${target} PUBLIC ${root})
endfunction()
