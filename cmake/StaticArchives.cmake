# The plain C libraries the engine links (zlib, libdeflate, yajl, zstd, libpng, vkd3d-shader) taken
# from their static archives where the system has them: the loader maps and relocates every shared
# library before main, about 0.2 ms of each process start apiece, and these have no run-time state
# of their own to share. A library without an archive stays shared. The sanitizer and fuzz builds
# keep them all shared, as they keep the C++ runtime.

# Makes the imported target link the archive (a file name, found in the library path) instead of
# its shared library, the archive followed by what it needs; nothing changes when it is missing.
function(engine_link_static_archive target archive)
  cmake_parse_arguments(ARG "" "" "NEEDS" ${ARGN})
  string(MAKE_C_IDENTIFIER "${archive}" name)
  find_library(ENGINE_ARCHIVE_${name} NAMES ${archive})
  if(NOT ENGINE_ARCHIVE_${name})
    return()
  endif()
  # An imported static library of its own, so that the link line puts what it needs after it.
  add_library(engine_archive_${name} STATIC IMPORTED GLOBAL)
  set_target_properties(engine_archive_${name} PROPERTIES IMPORTED_LOCATION ${ENGINE_ARCHIVE_${name}}
                                                          INTERFACE_LINK_LIBRARIES "${ARG_NEEDS}")
  get_target_property(location ${target} IMPORTED_LOCATION)
  get_target_property(configurations ${target} IMPORTED_CONFIGURATIONS)
  if(location OR configurations)
    # A found package's target (zlib's) names its one library file, per configuration too.
    set_property(TARGET ${target} PROPERTY IMPORTED_LOCATION ${ENGINE_ARCHIVE_${name}})
    foreach(configuration IN LISTS configurations)
      set_property(TARGET ${target} PROPERTY IMPORTED_LOCATION_${configuration} ${ENGINE_ARCHIVE_${name}})
    endforeach()
    set_property(TARGET ${target} APPEND PROPERTY INTERFACE_LINK_LIBRARIES ${ARG_NEEDS})
  else()
    set_property(TARGET ${target} PROPERTY INTERFACE_LINK_LIBRARIES engine_archive_${name})
  endif()
endfunction()
