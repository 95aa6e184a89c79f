# SPDX-License-Identifier: MIT
# pelluna_options: private build flags every Pelluna target links. Nothing
# here is global, so consumers of the libraries get none of it.
add_library(pelluna_options INTERFACE)
if(PELLUNA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "PELLUNA_FUZZ needs clang (CXX=clang++ CC=clang)")
  endif()
  set(PELLUNA_SANITIZE ON)
  # Coverage feedback for libFuzzer in every library the targets link.
  target_compile_options(pelluna_options INTERFACE -fsanitize=fuzzer-no-link)
endif()
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(pelluna_options INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
  if(PELLUNA_WERROR)
    target_compile_options(pelluna_options INTERFACE -Werror)
  endif()
  if(PELLUNA_SANITIZE)
    set(_san -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
      # Clang also checks pointer arithmetic that wraps and implicit casts
      # that drop set bits (explicit casts are the code's stated intent).
      list(APPEND _san -fsanitize=pointer-overflow,implicit-integer-truncation)
    endif()
    target_compile_options(pelluna_options INTERFACE ${_san})
    target_link_options(pelluna_options INTERFACE ${_san})
  endif()
endif()

# PELLUNA_X86_SIMD: the target is x86 or x86-64 and the compiler takes GCC's
# target options, so the files of x86 instruction sets are built and the
# processor picks among them at run time. Every other target (WebAssembly
# included, whose toolchain also calls itself x86) builds the portable
# stand-ins instead.
set(PELLUNA_X86_SIMD OFF)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^([xX]86|i[3-6]86|x86_64|AMD64|amd64)$" AND NOT EMSCRIPTEN
   AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  set(PELLUNA_X86_SIMD ON)
endif()

# The flags that build a SIMD kernel file for its instruction set, the one
# place they are written: a file named *_<set>.cpp (in engine/x86/,
# engine/wasm/, platform/pixel_rows/x86/, platform/pixel_rows/wasm/) is
# built with PELLUNA_SIMD_FLAGS_<set> and no other file is, so nothing
# outside the kernels needs more than the target's baseline.
set(PELLUNA_SIMD_FLAGS_sse2 -msse2)
set(PELLUNA_SIMD_FLAGS_ssse3 -mssse3)
set(PELLUNA_SIMD_FLAGS_avx2 -mavx2)
# GCC 12's own AVX-512 header trips its maybe-uninitialized warning.
set(PELLUNA_SIMD_FLAGS_avx512 -mavx512f -mavx512bw
  $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
set(PELLUNA_SIMD_FLAGS_wasm128 -msimd128)
if(EMSCRIPTEN)
  # Emscripten builds SSE2 intrinsics as WebAssembly SIMD.
  list(APPEND PELLUNA_SIMD_FLAGS_sse2 -msimd128)
endif()

# pelluna_simd_sources(TARGET FILE...): adds each kernel FILE to TARGET,
# built with the flags of the set its name ends with.
function(pelluna_simd_sources target)
  foreach(file ${ARGN})
    string(REGEX MATCH "_([a-z0-9]+)\\.cpp$" _match ${file})
    set(_set "${CMAKE_MATCH_1}")
    if(NOT _match OR NOT DEFINED PELLUNA_SIMD_FLAGS_${_set})
      message(FATAL_ERROR "pelluna_simd_sources: ${file} does not end in _<set>.cpp of a known set")
    endif()
    target_sources(${target} PRIVATE ${file})
    set_source_files_properties(${file} PROPERTIES COMPILE_OPTIONS "${PELLUNA_SIMD_FLAGS_${_set}}")
  endforeach()
endfunction()
