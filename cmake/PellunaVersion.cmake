# SPDX-License-Identifier: MIT
# pelluna_version: the generated header pelluna_version.h, naming this build
# for the programs' --version.
configure_file(${CMAKE_CURRENT_LIST_DIR}/pelluna_version.h.in
  ${PROJECT_BINARY_DIR}/generated/pelluna_version.h @ONLY)
add_library(pelluna_version INTERFACE)
target_include_directories(pelluna_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
