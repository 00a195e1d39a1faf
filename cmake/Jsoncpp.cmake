# engine_jsoncpp: jsoncpp 1.9.5 from Debian's libjsoncpp source package (fetched by scripts/setup.sh
# into the user's cache), compiled into the engine. Its shared library would load the shared C++
# runtime beside the engine's own, and the loader binds that runtime's thousands of symbols at every
# process start, a millisecond before main on this kind of machine, for a client that most runs never
# start.
set(ENGINE_JSONCPP_SOURCE_DIR "$ENV{HOME}/.cache/gameengine-deps/libjsoncpp-1.9.5" CACHE PATH
  "Unpacked libjsoncpp source package")
if(NOT EXISTS ${ENGINE_JSONCPP_SOURCE_DIR}/src/lib_json/json_value.cpp)
  message(FATAL_ERROR "jsoncpp sources not found in ${ENGINE_JSONCPP_SOURCE_DIR}: run scripts/setup.sh")
endif()
add_library(engine_jsoncpp STATIC
  ${ENGINE_JSONCPP_SOURCE_DIR}/src/lib_json/json_reader.cpp
  ${ENGINE_JSONCPP_SOURCE_DIR}/src/lib_json/json_value.cpp
  ${ENGINE_JSONCPP_SOURCE_DIR}/src/lib_json/json_writer.cpp)
# The package's code is not ours to warn about; the engine's own flags stay on everything else.
target_compile_options(engine_jsoncpp PRIVATE -w)
target_include_directories(engine_jsoncpp PRIVATE ${ENGINE_JSONCPP_SOURCE_DIR}/src/lib_json)
target_include_directories(engine_jsoncpp SYSTEM PUBLIC ${ENGINE_JSONCPP_SOURCE_DIR}/include)
