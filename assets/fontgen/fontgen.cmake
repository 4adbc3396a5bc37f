# SPDX-License-Identifier: GPL-2.0-or-later
# The stroked fonts linked into the program, generated at build time from Debian's
# hershey-fonts-data by our own generator (tools/fontgen).
# The Windows cross build is handed the native build's fonts: its generator could not run here.
if(VORN_FONTS_SOURCE)
  return()
endif()

find_path(VORN_HERSHEY_DIR futural.jhf PATHS /usr/share/hershey-fonts NO_DEFAULT_PATH)
if(NOT VORN_HERSHEY_DIR)
  message(FATAL_ERROR "Hershey fonts not found in /usr/share/hershey-fonts: install hershey-fonts-data")
endif()

add_executable(fontgen
  ${CMAKE_CURRENT_LIST_DIR}/FontGen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/JhfFont.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StrokePayload.cpp)
# Only the platform's layout headers; the generator links nothing of the platform.
vorn_layer_root(fontgen_pc pc)
vorn_layer_root(fontgen_assets assets)
target_include_directories(fontgen PRIVATE ${fontgen_pc} ${fontgen_assets} ${CMAKE_CURRENT_LIST_DIR}/../../pc/include)

# Block name, Hershey font, pixels per font unit at normal size. The scales keep the game's
# largest texts on the screen: the title in Triplex, the status bar in Sans serif, the
# controls line in Small.
set(VORN_FONTS
  GOTH gothiceng.jhf 7/8
  SANS futural.jhf 1/1
  LITT rowmans.jhf 1/3
  TRIP timesrb.jhf 7/8)

set(fontgen_args "")
set(fontgen_inputs "")
while(VORN_FONTS)
  list(POP_FRONT VORN_FONTS name file scale)
  list(APPEND fontgen_args ${name} ${VORN_HERSHEY_DIR}/${file} ${scale})
  list(APPEND fontgen_inputs ${VORN_HERSHEY_DIR}/${file})
endwhile()

set(VORN_FONTS_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/generated/LinkedFonts.cpp)
add_custom_command(
  OUTPUT ${VORN_FONTS_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/generated
  COMMAND fontgen ${VORN_FONTS_SOURCE} ${fontgen_args}
  DEPENDS fontgen ${fontgen_inputs}
  COMMENT "Generating the linked stroked fonts"
  VERBATIM)
