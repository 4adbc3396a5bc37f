# SPDX-License-Identifier: GPL-2.0-or-later
# The game as a web page. VORN_WEB_OUT receives index.html and the page's scripts, the program's
# JavaScript and wasm, the audio worklet with its sound engine, the icons, the manifest, the
# service worker and the licences: all a static web server needs.
set(VORN_WEB_OUT ${CMAKE_BINARY_DIR}/page CACHE PATH "Where the page is written")
set(web ${CMAKE_SOURCE_DIR}/frontends/web)
vorn_layer_root(web_root frontends/web)

# The browser part of the host: waits that yield to the page, sound handed to the worklet.

# Build-time generators run under node, on the real file system.
set(vorn_node_tool -sNODERAWFS=1 -sWASM_ASYNC_COMPILATION=0 -sALLOW_MEMORY_GROWTH=1
    -sEXIT_RUNTIME=1)
target_link_options(fontgen PRIVATE ${vorn_node_tool})

# The program: its waits unwind to the browser (ASYNCIFY, no threads, so no special headers).
set_target_properties(Vorngame PROPERTIES OUTPUT_NAME vorngame SUFFIX .js
                      RUNTIME_OUTPUT_DIRECTORY ${VORN_WEB_OUT})
# SDL's audio code (linked, though the page's worklet plays the sound) calls two library
# functions by their JavaScript names; a response file keeps their "$" away from the shell.
file(WRITE ${CMAKE_BINARY_DIR}/web-library-funcs.rsp
     "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=[$autoResumeAudioContext,$dynCall]\n")
# ASYNCIFY instruments every function that may reach a wait, and so everything that makes an
# indirect call; the C++ library's streams and locales, SDL's own functions, zlib and printf never
# wait, and left alone they keep the wasm a fifth smaller. Linked for size: the page's thread
# spends well under 1 % of a core in the program.
file(WRITE ${CMAKE_BINARY_DIR}/web-asyncify.rsp "-sASYNCIFY_REMOVE=[\"*locale*\",\
\"*std::__2::basic_string<*>::*\",\"*__fs::*\",\"*num_get*\",\"*num_put*\",\"*time_get*\",\
\"*time_put*\",\"*money*\",\"*ctype*\",\"*codecvt*\",\"*numpunct*\",\"*basic_filebuf*\",\
\"*basic_streambuf*\",\"*basic_ostream*\",\"*basic_istream*\",\"*basic_stringbuf*\",\
\"*basic_ios*\",\"*streambuf_iterator*\",\"SDL_*\",\"deflate*\",\"*printf*\"]\n")
target_link_options(Vorngame PRIVATE @${CMAKE_BINARY_DIR}/web-library-funcs.rsp
  @${CMAKE_BINARY_DIR}/web-asyncify.rsp -Os
  # The run time names the place of a run-time error by the caller's return address.
  -sUSE_OFFSET_CONVERTER=1
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web
  -sEXIT_RUNTIME=1)

# The sound engine for the audio thread: the host's mixer and voices in a module of their own,
# without exceptions or a JavaScript run time (the worklet instantiates it itself).
get_target_property(vorn_engine_sources vorn_render SOURCES)
list(FILTER vorn_engine_sources INCLUDE REGEX "^sound/")
list(FILTER vorn_engine_sources EXCLUDE REGEX "(OfflineRender|WavWriter)\\.cpp$")
list(TRANSFORM vorn_engine_sources PREPEND ${CMAKE_SOURCE_DIR}/render/)
add_executable(vorn_sound_engine ${web}/SoundWorklet.cpp ${vorn_engine_sources})
target_include_directories(vorn_sound_engine PRIVATE
  $<TARGET_PROPERTY:vorn_pc,INTERFACE_INCLUDE_DIRECTORIES>
  $<TARGET_PROPERTY:vorn_render,INTERFACE_INCLUDE_DIRECTORIES> ${web_root}
  ${CMAKE_SOURCE_DIR}/pc/include)
target_link_libraries(vorn_sound_engine PRIVATE vorn_fmcore)
target_compile_options(vorn_sound_engine PRIVATE -fno-exceptions)
target_link_options(vorn_sound_engine PRIVATE -fno-exceptions -sSTANDALONE_WASM --no-entry
                    -sFILESYSTEM=0 -sINITIAL_MEMORY=2097152 -sTOTAL_STACK=65536)
set_target_properties(vorn_sound_engine PROPERTIES OUTPUT_NAME sound SUFFIX .wasm
                      RUNTIME_OUTPUT_DIRECTORY ${VORN_WEB_OUT})

# The favicon and the installed app's icons: the helicopter, drawn from its pixel table.
add_executable(vorn_web_icon ${CMAKE_SOURCE_DIR}/assets/icon/MakeIcon.cpp)
target_link_libraries(vorn_web_icon PRIVATE vorn_assets)
target_link_options(vorn_web_icon PRIVATE ${vorn_node_tool})
add_custom_command(OUTPUT ${VORN_WEB_OUT}/favicon.ico
                   COMMAND vorn_web_icon ${VORN_WEB_OUT}/favicon.ico
                   DEPENDS vorn_web_icon VERBATIM)
add_executable(vorn_web_app_icons ${CMAKE_SOURCE_DIR}/assets/icon/MakeDesktopIcons.cpp)
target_link_libraries(vorn_web_app_icons PRIVATE vorn_render vorn_assets)
target_link_options(vorn_web_app_icons PRIVATE ${vorn_node_tool})
set(vorn_app_icons "")
set(app_icon_dir ${CMAKE_BINARY_DIR}/app-icons)
foreach(size IN ITEMS 192 512)
  add_custom_command(OUTPUT ${VORN_WEB_OUT}/icon-${size}.png
                     COMMAND vorn_web_app_icons ${app_icon_dir} ${size}
                     COMMAND ${CMAKE_COMMAND} -E copy ${app_icon_dir}/${size}x${size}/apps/vorngame.png
                             ${VORN_WEB_OUT}/icon-${size}.png
                     DEPENDS vorn_web_app_icons VERBATIM)
  list(APPEND vorn_app_icons ${VORN_WEB_OUT}/icon-${size}.png)
endforeach()

# The licences travel with the page, as with the Windows folder: the game's, the Hershey
# acknowledgements, and those of SDL2, adplug, zlib and emscripten's run time compiled into it.
set(vorn_licence_files "")
set(texts ${CMAKE_SOURCE_DIR}/COPYING LICENSE.txt
          ${CMAKE_SOURCE_DIR}/NOTICE NOTICE.txt
          ${VORN_WEB_SDL2_SOURCE}/LICENSE.txt LICENSE-SDL2.txt
          ${VORN_WEB_ADPLUG_SOURCE}/COPYING LICENSE-adplug.txt
          ${VORN_WEB_ZLIB_SOURCE}/LICENSE LICENSE-zlib.txt
          /usr/share/doc/emscripten/copyright LICENSE-emscripten.txt)
while(texts)
  list(POP_FRONT texts from to)
  if(NOT EXISTS ${from})
    message(FATAL_ERROR "The page's licence text ${from} is missing")
  endif()
  add_custom_command(OUTPUT ${VORN_WEB_OUT}/${to}
                     COMMAND ${CMAKE_COMMAND} -E copy ${from} ${VORN_WEB_OUT}/${to}
                     DEPENDS ${from} VERBATIM)
  list(APPEND vorn_licence_files ${VORN_WEB_OUT}/${to})
endwhile()

set(vorn_page_files "")
foreach(file IN ITEMS index.html page.js layout.js keys.js touch.js gamepads.js
                      sound-worklet.js manifest.webmanifest)
  add_custom_command(OUTPUT ${VORN_WEB_OUT}/${file}
                     COMMAND ${CMAKE_COMMAND} -E copy ${web}/${file} ${VORN_WEB_OUT}/${file}
                     DEPENDS ${web}/${file} VERBATIM)
  list(APPEND vorn_page_files ${VORN_WEB_OUT}/${file})
endforeach()

# The service worker keeps every file of the page for playing offline; its cache is named by
# the files' contents, so a new build replaces what an earlier one left.
set(vorn_cached ${vorn_page_files} ${vorn_app_icons} ${vorn_licence_files}
    ${VORN_WEB_OUT}/favicon.ico ${VORN_WEB_OUT}/vorngame.js ${VORN_WEB_OUT}/vorngame.wasm
    ${VORN_WEB_OUT}/sound.wasm)
add_custom_command(OUTPUT ${VORN_WEB_OUT}/service-worker.js
                   COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${web}/service-worker.js
                           -DOUT=${VORN_WEB_OUT}/service-worker.js "-DFILES=${vorn_cached}"
                           -P ${CMAKE_SOURCE_DIR}/cmake/WebCache.cmake
                   DEPENDS ${web}/service-worker.js ${CMAKE_SOURCE_DIR}/cmake/WebCache.cmake
                           ${vorn_page_files} ${vorn_app_icons} ${vorn_licence_files}
                           ${VORN_WEB_OUT}/favicon.ico Vorngame vorn_sound_engine VERBATIM)
add_custom_target(web_page ALL DEPENDS ${vorn_page_files} ${vorn_app_icons} ${vorn_licence_files}
                                       ${VORN_WEB_OUT}/favicon.ico
                                       ${VORN_WEB_OUT}/service-worker.js
                                       Vorngame vorn_sound_engine)
