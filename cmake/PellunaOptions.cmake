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
