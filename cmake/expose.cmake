# Include folders that hold only what a target may include.
#
# vl_expose(<target> <PUBLIC|INTERFACE|PRIVATE> <path>...)
#   Gives <target> an include folder, made in the build tree, that holds the
#   given files or folders of the source tree (paths from the top folder) as
#   links at their own places, and nothing else: with `fs/fs.h` exposed,
#   `#include "fs/fs.h"` compiles and `#include "fs/vault.h"` does not. This
#   is how the compiler keeps a folder's private headers from other folders
#   (design.md: "other folders include only the public header"). The folder
#   is made afresh at each configure, so a path dropped from the list is no
#   longer reachable. Call it once per target.

function(vl_expose target scope)
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/exposed/${target}")
  file(REMOVE_RECURSE "${dir}")
  foreach(path IN LISTS ARGN)
    set(source "${PROJECT_SOURCE_DIR}/${path}")
    if(NOT EXISTS "${source}")
      message(FATAL_ERROR "vl_expose(${target}): ${path} does not exist")
    endif()
    get_filename_component(parent "${dir}/${path}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(CREATE_LINK "${source}" "${dir}/${path}" SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${scope} "${dir}")
endfunction()
