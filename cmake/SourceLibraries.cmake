# SPDX-License-Identifier: GPL-2.0-or-later
# The cross builds (Windows, the browser) have no system libadplug or zlib: the FM emulator
# and zlib are compiled from their unpacked Debian sources, under the names the native build's
# packages give them (PkgConfig::ADPLUG, ZLIB::ZLIB), so the rest of the tree links them alike.
# The caller enables C first (a file-scope command).
function(vorn_source_libraries adplug_source zlib_source)
  # Only the FM emulator the game plays through is needed, under the include path the native
  # package gives it.
  set(opl_include ${CMAKE_BINARY_DIR}/adplug-include)
  configure_file(${adplug_source}/src/woodyopl.h ${opl_include}/adplug/woodyopl.h COPYONLY)
  add_library(vorn_fmcore STATIC ${adplug_source}/src/woodyopl.cpp)
  target_include_directories(vorn_fmcore SYSTEM PUBLIC ${opl_include})
  target_compile_options(vorn_fmcore PRIVATE -w)  # not our code: its warnings are its own
  add_library(PkgConfig::ADPLUG INTERFACE IMPORTED)
  target_link_libraries(PkgConfig::ADPLUG INTERFACE vorn_fmcore)

  # zlib, for the PNG writer of the screenshots.
  set(zlib_sources "")
  foreach(file IN ITEMS adler32 compress crc32 deflate inffast inflate inftrees trees uncompr zutil)
    list(APPEND zlib_sources ${zlib_source}/${file}.c)
  endforeach()
  add_library(vorn_zlib STATIC ${zlib_sources})
  target_include_directories(vorn_zlib PUBLIC ${zlib_source})
  target_compile_options(vorn_zlib PRIVATE -w)
  add_library(ZLIB::ZLIB INTERFACE IMPORTED)
  target_link_libraries(ZLIB::ZLIB INTERFACE vorn_zlib)
endfunction()
