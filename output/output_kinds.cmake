# SPDX-License-Identifier: MIT
# pelluna_output_kinds_configure(TEMPLATE OUTPUT): configure_file(@ONLY)
# with two more variables taken from the table of output kinds
# (output_kinds.def), so that pelluna-render's man page and completion
# list its rows without a copy of them:
#   PELLUNA_OUT_KINDS_MAN  the man page's --out list: each row's
#                          ".TP", ".IB NAME .png" (".IB DIR /") and text
#   PELLUNA_OUT_ENDINGS    the files' endings, "png gif ...", for bash
# A row whose first line does not read as output_kinds.def lays them out
# fails the configuration rather than drop out of the docs.
set(_pelluna_output_kinds_def ${CMAKE_CURRENT_LIST_DIR}/output_kinds.def)

function(pelluna_output_kinds_configure template output)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_pelluna_output_kinds_def})
  file(READ ${_pelluna_output_kinds_def} _def)
  set(_head "\nOUTPUT_KIND\\((OUT_[A-Z0-9_]+), \"([^\"]*)\", [A-Za-z0-9_]+, \"[^\"]*\", (kFile|kFolder),")
  set(PELLUNA_OUT_KINDS_MAN "")
  set(PELLUNA_OUT_ENDINGS "")
  string(FIND "${_def}" "\nOUTPUT_KIND(" _at)
  while(_at GREATER_EQUAL 0)
    # _row: from this row's start to the next one's.
    string(SUBSTRING "${_def}" ${_at} -1 _def)
    string(SUBSTRING "${_def}" 1 -1 _rest)
    string(FIND "${_rest}" "\nOUTPUT_KIND(" _at)
    if(_at GREATER_EQUAL 0)
      math(EXPR _at "${_at} + 1")
      string(SUBSTRING "${_def}" 0 ${_at} _row)
    else()
      set(_row "${_def}")
    endif()
    if(NOT _row MATCHES "^${_head}")
      string(REGEX MATCH "^\n[^\n]*" _line "${_row}")
      message(FATAL_ERROR "output_kinds.def: a row's first line is not laid out as the table says:${_line}")
    endif()
    set(_ending "${CMAKE_MATCH_2}")
    set(_label NAME)
    if(CMAKE_MATCH_3 STREQUAL "kFolder")
      set(_label DIR)
    else()
      string(SUBSTRING "${_ending}" 1 -1 _word)
      string(APPEND PELLUNA_OUT_ENDINGS " ${_word}")
    endif()
    string(FIND "${_row}" "R\"man(" _from)
    string(FIND "${_row}" ")man\"" _to)
    if(_from LESS 0 OR _to LESS _from)
      message(FATAL_ERROR "output_kinds.def: the row of ${_ending} has no man page text")
    endif()
    math(EXPR _from "${_from} + 6")
    math(EXPR _length "${_to} - ${_from}")
    string(SUBSTRING "${_row}" ${_from} ${_length} _man)
    string(APPEND PELLUNA_OUT_KINDS_MAN ".TP\n.IB ${_label} ${_ending}\n${_man}\n")
  endwhile()
  string(STRIP "${PELLUNA_OUT_ENDINGS}" PELLUNA_OUT_ENDINGS)
  string(REGEX REPLACE "\n$" "" PELLUNA_OUT_KINDS_MAN "${PELLUNA_OUT_KINDS_MAN}")
  configure_file(${template} ${output} @ONLY)
endfunction()
