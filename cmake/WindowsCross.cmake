# SPDX-License-Identifier: GPL-2.0-or-later
# The game for Windows, cross-built from this same tree with cmake/mingw-w64-x86_64.cmake: SDL2
# and the FM emulator come from Debian's source packages, built by the native build
# (windows/CMakeLists.txt, `make windows`), and so do the fonts and the icon, which only the
# native build's generators can draw.
foreach(given IN ITEMS VORN_SDL2_PREFIX VORN_ADPLUG_SOURCE VORN_ZLIB_SOURCE VORN_FONTS_SOURCE VORN_ICON)
  if(NOT ${given})
    message(FATAL_ERROR "${given} is not set: the Windows game is built by the native build "
                        "(make windows), which sets it")
  endif()
endforeach()

# SDL2, static. The game has its own main(), so SDL's is not wanted.
find_package(SDL2 REQUIRED CONFIG PATHS ${VORN_SDL2_PREFIX} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_link_libraries(PkgConfig::SDL2 INTERFACE SDL2::SDL2-static)
target_compile_definitions(PkgConfig::SDL2 INTERFACE SDL_MAIN_HANDLED)

enable_language(C)
include(${CMAKE_CURRENT_LIST_DIR}/SourceLibraries.cmake)
vorn_source_libraries(${VORN_ADPLUG_SOURCE} ${VORN_ZLIB_SOURCE})

# A Windows GUI program (no console window) with the helicopter icon as its first icon, which
# SDL gives its window; linked static, so that it needs none of mingw's DLLs.
function(vorn_windows_program target)
  set(rc ${CMAKE_BINARY_DIR}/${target}.rc)
  file(WRITE ${rc} "MAINICON ICON \"${VORN_ICON}\"\n")
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${VORN_ICON})
  target_sources(${target} PRIVATE ${rc})
  set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
  target_link_options(${target} PRIVATE -static -s)
endfunction()
