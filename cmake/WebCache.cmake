# SPDX-License-Identifier: GPL-2.0-or-later
# cmake -DTEMPLATE=service-worker.js -DOUT=file "-DFILES=a;b;..." -P WebCache.cmake: writes the
# page's service worker with the names of the files it keeps and a version drawn from their
# contents, so that any change to any of them gives the cache a new name.
cmake_minimum_required(VERSION 3.20)  # "@NAME@" in a string is text, not a variable
set(names "")
set(digests "")
foreach(file IN LISTS FILES)
  get_filename_component(name ${file} NAME)
  file(SHA256 ${file} digest)
  string(APPEND digests "${name} ${digest}\n")
  list(APPEND names "'${name}'")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 version)
list(JOIN names ", " names)
file(READ ${TEMPLATE} text)
string(REPLACE "@VERSION@" "${version}" text "${text}")
string(REPLACE "@FILES@" "${names}" text "${text}")
file(WRITE ${OUT} "${text}")
