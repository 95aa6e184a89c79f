# The headers other projects include, as <pelluna/NAME.h> with only the
# folder above pelluna/ on their path, both installed and in the tree (a
# build-tree include/pelluna/ of links to the sources). ripple.h finds
# win32.h beside it by its quoted include, so nothing puts win32.h and its
# generic names (TRUE, BYTE, LOWORD) straight on a consumer's path.
set(PELLUNA_PUBLIC_HEADERS
  ${PROJECT_SOURCE_DIR}/engine/ripple.h
  ${PROJECT_SOURCE_DIR}/engine/ripple_simd.h
  ${PROJECT_SOURCE_DIR}/platform/include/win32.h)
if(TARGET pelluna_platform_headless)
  list(APPEND PELLUNA_PUBLIC_HEADERS ${PROJECT_SOURCE_DIR}/platform/headless/include/headless.h)
endif()

set(_public ${PROJECT_BINARY_DIR}/include)
file(MAKE_DIRECTORY ${_public}/pelluna)
foreach(header IN LISTS PELLUNA_PUBLIC_HEADERS)
  get_filename_component(_name ${header} NAME)
  file(CREATE_LINK ${header} ${_public}/pelluna/${_name} SYMBOLIC COPY_ON_ERROR)
endforeach()
foreach(target pelluna_engine pelluna_platform_headless)
  if(TARGET ${target})
    target_include_directories(${target} INTERFACE $<BUILD_INTERFACE:${_public}>)
  endif()
endforeach()
