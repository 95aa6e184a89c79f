# SPDX-License-Identifier: MIT
# cmake -DIN=file -DOUT=file.cpp -DTYPE=BITMAP -DNAME=VESK -P embed_resource.cmake
# Writes a C++ source holding IN's bytes that registers them as resource
# TYPE NAME from a static initializer.
# A name of digits is an integer identifier, kept as "#NNN" the way a
# resource name string can spell one.
set(name "${NAME}")
if(NAME MATCHES "^[0-9]+$")
  math(EXPR id "${NAME}")
  set(name "#${id}")
endif()
file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" nhex)
math(EXPR nbytes "${nhex} / 2")
if(nbytes EQUAL 0)
  set(bytes "0")
else()
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){24})" "\\1\n    " bytes "${bytes}")
endif()
file(WRITE "${OUT}.tmp" "// Generated from ${IN}; do not edit.
#include \"resource_registry.h\"

namespace {

const unsigned char kData[] = {
    ${bytes}
};

PLATFORM_RESOURCE g_resource = {\"${TYPE}\", \"${name}\", kData, ${nbytes}, nullptr};

struct Registrar {
    Registrar() { PlatformRegisterResource(&g_resource); }
} g_registrar;

}  // namespace
")
file(RENAME "${OUT}.tmp" "${OUT}")
