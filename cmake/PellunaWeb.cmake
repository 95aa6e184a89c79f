# SPDX-License-Identifier: MIT
# Settings of a web build (emcmake cmake ...).
#
# Debian's emscripten runs its JavaScript optimiser under the system's node,
# which finds the optimiser's acorn module only in /usr/share/nodejs. Every
# link goes through a launcher that adds that folder to NODE_PATH.
if(EXISTS /usr/share/nodejs/acorn)
  set(_node_path /usr/share/nodejs)
  if(DEFINED ENV{NODE_PATH} AND NOT "$ENV{NODE_PATH}" STREQUAL "")
    set(_node_path "$ENV{NODE_PATH}:${_node_path}")
  endif()
  set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env "NODE_PATH=${_node_path}")
  set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_CXX_LINKER_LAUNCHER})
endif()
