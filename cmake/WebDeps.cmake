# SPDX-License-Identifier: GPL-2.0-or-later
# The browser's build (emscripten): SDL2, the FM chip's emulator and zlib come from Debian's
# source packages, built for WebAssembly by scripts/build-web.sh, in place of the system's
# libraries.
# They stand under the names the native build's pkg-config gives them.
set(VORN_WEB_SDL2_PREFIX "" CACHE PATH "SDL2 installed for emscripten")
set(VORN_WEB_SDL2_SOURCE "" CACHE PATH "SDL2's unpacked Debian source (for its licence)")
set(VORN_WEB_ADPLUG_SOURCE "" CACHE PATH "adplug's unpacked Debian source")
if(NOT EXISTS ${VORN_WEB_SDL2_PREFIX}/lib/libSDL2.a)
  message(FATAL_ERROR "No SDL2 for emscripten under '${VORN_WEB_SDL2_PREFIX}': run scripts/build-web.sh")
endif()
if(NOT EXISTS ${VORN_WEB_SDL2_SOURCE}/LICENSE.txt)
  message(FATAL_ERROR "No SDL2 source under '${VORN_WEB_SDL2_SOURCE}': run scripts/build-web.sh")
endif()
if(NOT EXISTS ${VORN_WEB_ADPLUG_SOURCE}/src/woodyopl.cpp)
  message(FATAL_ERROR "No adplug source under '${VORN_WEB_ADPLUG_SOURCE}': run scripts/build-web.sh")
endif()

enable_language(C)
# Optional native libraries are looked for in emscripten's sysroot, and not found there.
find_package(PkgConfig QUIET)
# The platform halts the program by unwinding to its entry point.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_include_directories(PkgConfig::SDL2 INTERFACE ${VORN_WEB_SDL2_PREFIX}/include/SDL2)
target_link_libraries(PkgConfig::SDL2 INTERFACE ${VORN_WEB_SDL2_PREFIX}/lib/libSDL2.a)

set(VORN_WEB_ZLIB_SOURCE "" CACHE PATH "zlib's unpacked Debian source")
if(NOT EXISTS ${VORN_WEB_ZLIB_SOURCE}/deflate.c)
  message(FATAL_ERROR "No zlib source under '${VORN_WEB_ZLIB_SOURCE}': run scripts/build-web.sh")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/SourceLibraries.cmake)
vorn_source_libraries(${VORN_WEB_ADPLUG_SOURCE} ${VORN_WEB_ZLIB_SOURCE})

# Build-time inputs stay on the build machine, outside emscripten's sysroot.
find_path(VORN_HERSHEY_DIR futural.jhf PATHS /usr/share/hershey-fonts NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH)
