# engine_layer(<name> DIRS <folder>... [USES <layer>...] [EXTRA_FILES <file>...] [LIBS <target>...])
#
# Builds the static library engine_<name> from Engine/GameEngine/<folder>/**.cpp, linked to the
# layers it USES (declared before it). Its include root is build/layers/<name>: a link to each of its
# own folders and to every folder of the layers it uses and, through them, of the layers those use,
# plus single-file links for EXTRA_FILES (headers of a higher layer that only declare, such as the
# forward declarations of the type descriptions). A source of this layer, or a program that links
# it, therefore cannot include a header of a layer it does not use.
#
# A layer's rank is its place in the order of declaration (the CMake property ENGINE_LAYER_ORDER):
# a layer comes after every layer it uses, so the order is the one start order of the engine (each
# <Layer>StartUp.h carries the same order as its rank) and builds that test only a band of layers
# compare positions in it. ENGINE_LAYER_OF_<folder> names the layer that owns a folder.
set(ENGINE_SOURCE_ROOT ${CMAKE_SOURCE_DIR}/Engine/GameEngine)

function(engine_layer name)
  cmake_parse_arguments(LAYER "" "" "DIRS;USES;EXTRA_FILES;LIBS" ${ARGN})
  get_property(declared GLOBAL PROPERTY ENGINE_LAYER_ORDER)
  if(name IN_LIST declared)
    message(FATAL_ERROR "engine_layer(${name}): declared twice")
  endif()
  set(visible)
  foreach(used ${LAYER_USES})
    if(NOT used IN_LIST declared)
      message(FATAL_ERROR "engine_layer(${name}): uses '${used}', which is not declared before it")
    endif()
    list(APPEND visible ${ENGINE_LAYER_DIRS_${used}})
  endforeach()
  list(APPEND visible ${LAYER_DIRS})
  list(REMOVE_DUPLICATES visible)
  set(ENGINE_LAYER_DIRS_${name} ${visible} CACHE INTERNAL "folders visible to layer ${name}")
  foreach(dir ${LAYER_DIRS})
    set(ENGINE_LAYER_OF_${dir} ${name} CACHE INTERNAL "the layer that owns Engine/GameEngine/${dir}")
  endforeach()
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
      target_compile_options(engine_${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
      # Explicit instantiation files are the heaviest units by far; batched with others they would
      # make one long unit that the rest of the build waits for, so each compiles alone.
      set(heavy ${sources})
      list(FILTER heavy INCLUDE REGEX "Instantiations[^/]*\\.cpp$")
      if(heavy)
        set_source_files_properties(${heavy} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
      # Files that reach into Lua's private headers compile alone too: those headers' short macros
      # (G, cast, ...) must not reach the engine files batched after them.
      set(lua_internal ${sources})
      list(FILTER lua_internal INCLUDE REGEX "/LuaInternal[^/]*\\.cpp$")
      if(lua_internal)
        set_source_files_properties(${lua_internal} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endif()
  else()
    add_library(engine_${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  # The layer's own root comes first, so programs that link several layers see the highest one's.
  target_include_directories(engine_${name} BEFORE ${scope} ${root})
  target_link_libraries(engine_${name} ${scope} vhplatform)
  foreach(used ${LAYER_USES})
    target_link_libraries(engine_${name} ${scope} engine_${used})
  endforeach()
  if(LAYER_LIBS)
    target_link_libraries(engine_${name} ${scope} ${LAYER_LIBS})
  endif()
endfunction()
