# engine_lua: Lua 5.2.4 from Debian's lua5.2 source package (fetched by scripts/setup.sh into the
# user's cache), compiled as C++ so that errors unwind destructors (yields leave by a long jump, which
# crosses no C++ object: see Engine/Lua/EngineLuaConfig.h), with the engine's number configuration
# and error handling (Engine/Lua/EngineLuaConfig.h) appended to the package's luaconf.h.
#
# Compatibility aliases stay off (the script host makes the few the game needs), and no dynamic
# loading is compiled in. The overrides include one core header (the saturating conversions), from
# the core layer's include root.
set(ENGINE_LUA_SOURCE_DIR "$ENV{HOME}/.cache/gameengine-deps/lua5.2-5.2.4" CACHE PATH
  "Unpacked lua5.2 source package")
if(NOT EXISTS ${ENGINE_LUA_SOURCE_DIR}/src/lua.h)
  message(FATAL_ERROR "Lua 5.2 sources not found in ${ENGINE_LUA_SOURCE_DIR}: run scripts/setup.sh")
endif()

set(lua_build_dir ${CMAKE_BINARY_DIR}/lua)
file(GLOB lua_package_files ${ENGINE_LUA_SOURCE_DIR}/src/*.c ${ENGINE_LUA_SOURCE_DIR}/src/*.h
  ${ENGINE_LUA_SOURCE_DIR}/src/*.hpp)
file(MAKE_DIRECTORY ${lua_build_dir}/src)
# luaconf.h is written below with the engine's overrides; copying the package's own over it at every
# configure would change it back and forth and rebuild everything that includes Lua.
set(lua_copied_files ${lua_package_files})
list(FILTER lua_copied_files EXCLUDE REGEX "/luaconf\\.h$")
file(COPY ${lua_copied_files} DESTINATION ${lua_build_dir}/src)
file(READ ${ENGINE_LUA_SOURCE_DIR}/src/luaconf.h lua_conf)
# The last line of luaconf.h closes its include guard; the engine's overrides go just before it.
string(REGEX REPLACE "#endif[ \t\r\n]*$" "#include \"EngineLuaConfig.h\"\n\n#endif\n" lua_conf "${lua_conf}")
file(WRITE ${lua_build_dir}/src/luaconf.h.new "${lua_conf}")
configure_file(${lua_build_dir}/src/luaconf.h.new ${lua_build_dir}/src/luaconf.h COPYONLY)
# The package's paths name the multiarch triplet in a header its own build generates.
set(lua_multiarch "${CMAKE_LIBRARY_ARCHITECTURE}")
file(WRITE ${lua_build_dir}/src/lua5.2-deb-multiarch.h.new "#define DEB_HOST_MULTIARCH \"${lua_multiarch}\"\n")
configure_file(${lua_build_dir}/src/lua5.2-deb-multiarch.h.new ${lua_build_dir}/src/lua5.2-deb-multiarch.h COPYONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${ENGINE_LUA_SOURCE_DIR}/src/luaconf.h ${CMAKE_SOURCE_DIR}/Engine/Lua/EngineLuaConfig.h)

set(lua_sources)
foreach(file ${lua_package_files})
  get_filename_component(name ${file} NAME)
  if(name MATCHES "\\.c$" AND NOT name STREQUAL "lua.c" AND NOT name STREQUAL "luac.c")
    list(APPEND lua_sources ${lua_build_dir}/src/${name})
  endif()
endforeach()
set_source_files_properties(${lua_sources} PROPERTIES LANGUAGE CXX)
add_library(engine_lua STATIC ${lua_sources})
target_compile_definitions(engine_lua PUBLIC LUA_USE_POSIX)
# The package's code is not ours to warn about; the engine's own flags stay on everything else.
target_compile_options(engine_lua PRIVATE -w)
target_include_directories(engine_lua PUBLIC ${lua_build_dir}/src ${CMAKE_SOURCE_DIR}/Engine/Lua
  ${CMAKE_BINARY_DIR}/layers/core)
target_link_libraries(engine_lua PUBLIC m)
