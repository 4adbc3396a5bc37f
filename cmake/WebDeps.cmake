# SPDX-License-Identifier: GPL-2.0-or-later
# The browser's build (emscripten): SDL2, the FM chip's emulator and zlib come from Debian's
# source packages, built for WebAssembly by scripts/build-web.sh, in place of the system's
# libraries.
# They stand under the names the native build's pkg-config gives them.
set(VORN_WEB_SDL2_PREFIX "" CACHE PATH "SDL2 installed for emscripten")
set(VORN_WEB_ADPLUG_SOURCE "" CACHE PATH "adplug's unpacked Debian source")
if(NOT EXISTS ${VORN_WEB_SDL2_PREFIX}/lib/libSDL2.a)
  message(FATAL_ERROR "No SDL2 for emscripten under '${VORN_WEB_SDL2_PREFIX}': run scripts/build-web.sh")
endif()
if(NOT EXISTS ${VORN_WEB_ADPLUG_SOURCE}/src/nukedopl.c)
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

# Only the emulator's core is needed, under the include path the native package gives it.
set(vorn_opl_include ${CMAKE_BINARY_DIR}/web-opl-include)
configure_file(${VORN_WEB_ADPLUG_SOURCE}/src/nukedopl.h ${vorn_opl_include}/adplug/nukedopl.h
               COPYONLY)
add_library(vorn_nukedopl STATIC ${VORN_WEB_ADPLUG_SOURCE}/src/nukedopl.c)
target_include_directories(vorn_nukedopl PUBLIC ${vorn_opl_include})
target_compile_options(vorn_nukedopl PRIVATE -w)  # the emulator's code, as Debian ships it
add_library(PkgConfig::ADPLUG INTERFACE IMPORTED)
target_link_libraries(PkgConfig::ADPLUG INTERFACE vorn_nukedopl)

# zlib, for the PNG writer.
set(VORN_WEB_ZLIB_SOURCE "" CACHE PATH "zlib's unpacked Debian source")
if(NOT EXISTS ${VORN_WEB_ZLIB_SOURCE}/deflate.c)
  message(FATAL_ERROR "No zlib source under '${VORN_WEB_ZLIB_SOURCE}': run scripts/build-web.sh")
endif()
set(vorn_zlib_sources "")
foreach(file IN ITEMS adler32 compress crc32 deflate inffast inflate inftrees trees uncompr zutil)
  list(APPEND vorn_zlib_sources ${VORN_WEB_ZLIB_SOURCE}/${file}.c)
endforeach()
add_library(vorn_zlib STATIC ${vorn_zlib_sources})
target_include_directories(vorn_zlib PUBLIC ${VORN_WEB_ZLIB_SOURCE})
target_compile_options(vorn_zlib PRIVATE -w)
add_library(ZLIB::ZLIB INTERFACE IMPORTED)
target_link_libraries(ZLIB::ZLIB INTERFACE vorn_zlib)

# Build-time inputs stay on the build machine, outside emscripten's sysroot.
find_path(VORN_HERSHEY_DIR futural.jhf PATHS /usr/share/hershey-fonts NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH)
