# engine_layer(<name> DIRS <folder>... [BELOW <layer>] [EXTRA_FILES <file>...] [LIBS <target>...])
#
# Builds the static library engine_<name> from Engine/GameEngine/<folder>/**.cpp. Its include root
# is build/layers/<name>: a link to each of its own folders and to every folder of the layers below,
# plus single-file links for EXTRA_FILES (headers of a higher layer that only declare, such as the
# forward declarations of the type descriptions). A source of this layer, or a program that links
# it, therefore cannot include a header of a layer above.
set(ENGINE_SOURCE_ROOT ${CMAKE_SOURCE_DIR}/Engine/GameEngine)

function(engine_layer name)
  cmake_parse_arguments(LAYER "" "BELOW" "DIRS;EXTRA_FILES;LIBS" ${ARGN})
  set(visible ${LAYER_DIRS})
  if(LAYER_BELOW)
    list(PREPEND visible ${ENGINE_LAYER_DIRS_${LAYER_BELOW}})
  endif()
  set(ENGINE_LAYER_DIRS_${name} ${visible} CACHE INTERNAL "folders visible to layer ${name}")
  # The layers in the order they were declared, bottom first (builds that test only the lower
  # layers compare positions in it).
  set_property(GLOBAL APPEND PROPERTY ENGINE_LAYER_ORDER ${name})

  set(root ${CMAKE_BINARY_DIR}/layers/${name})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root})
  foreach(dir ${visible})
    file(CREATE_LINK ${ENGINE_SOURCE_ROOT}/${dir} ${root}/${dir} SYMBOLIC)
  endforeach()
  foreach(extra ${LAYER_EXTRA_FILES})
    get_filename_component(extra_dir ${extra} DIRECTORY)
    file(MAKE_DIRECTORY ${root}/${extra_dir})
    file(CREATE_LINK ${ENGINE_SOURCE_ROOT}/${extra} ${root}/${extra} SYMBOLIC)
  endforeach()

  set(sources)
  foreach(dir ${LAYER_DIRS})
    file(GLOB_RECURSE dir_sources CONFIGURE_DEPENDS ${ENGINE_SOURCE_ROOT}/${dir}/*.cpp)
    list(APPEND sources ${dir_sources})
  endforeach()
  if(sources)
    add_library(engine_${name} STATIC ${sources})
    set(scope PUBLIC)
    if(ENGINE_UNITY)
      set_target_properties(engine_${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ENGINE_UNITY_BATCH})
      # Types in a file's anonymous namespace are fine; g++ only warns because the unit includes the
      # file rather than compiling it.
      target_compile_options(engine_${name} PRIVATE -Wno-subobject-linkage)
      # Explicit instantiation files are the heaviest units by far; batched with others they would
      # make one long unit that the rest of the build waits for, so each compiles alone.
      set(heavy ${sources})
      list(FILTER heavy INCLUDE REGEX "Instantiations[^/]*\\.cpp$")
      if(heavy)
        set_source_files_properties(${heavy} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endif()
  else()
    add_library(engine_${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  # The layer's own root comes first, so programs that link several layers see the highest one's.
  target_include_directories(engine_${name} BEFORE ${scope} ${root})
  if(LAYER_BELOW)
    target_link_libraries(engine_${name} ${scope} engine_${LAYER_BELOW})
  else()
    target_link_libraries(engine_${name} ${scope} vhplatform)
  endif()
  if(LAYER_LIBS)
    target_link_libraries(engine_${name} ${scope} ${LAYER_LIBS})
  endif()
endfunction()
