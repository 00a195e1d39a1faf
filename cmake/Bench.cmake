# The benchmarks: one Google Benchmark program, bench_engine, made of every file of Bench/. Each file
# measures engine hot paths beside well-known alternatives in the same run: BM_<Thing>_Engine beside
# BM_<Thing>_<Alternative> (scripts/bench.sh pairs them by that name and prints the ratios). One
# program links the engine once, however many benchmark files there are; a file sets up the layers
# it needs with StartUpTo<Layer>(), which starts only what is not running yet.
#
# CTest runs each file's benchmarks once for a moment (label "bench", one test per file, selected by
# the BM_ names the file defines, with ENGINE_BENCH_SMOKE set so that large data sets shrink), so
# that none stops building or running unnoticed; the figures of such a run mean nothing. CI does that
# in its sanitizer build, where the program takes the test programs' compile options: the optimised
# preset ("bench") is for measuring.
include(${CMAKE_CURRENT_LIST_DIR}/TestSources.cmake)
find_package(benchmark QUIET)
find_package(OpenSSL)
# libzip is the archive benchmarks' alternative only; without it that file is left out.
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(LIBZIP QUIET IMPORTED_TARGET libzip)
endif()
if(benchmark_FOUND)
  file(GLOB BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Bench/*.cpp)
  if(NOT TARGET PkgConfig::LIBZIP)
    message(STATUS "libzip not found: the archive benchmarks are not built")
    list(REMOVE_ITEM BENCH_SOURCES ${CMAKE_SOURCE_DIR}/Bench/archive.cpp)
  endif()
  add_executable(bench_engine ${BENCH_SOURCES})
  # Every benchmark program, built by the target "benchmarks".
  add_custom_target(benchmarks DEPENDS bench_engine)
  engine_test_sources(bench_engine)
  # CI only makes sure the benchmarks build and run, so it compiles them in unity units as the tests;
  # the measuring preset compiles each file alone, as the figures were taken.
  if(ENGINE_BENCH_UNITY)
    set_target_properties(bench_engine PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ENGINE_UNITY_BATCH})
    target_compile_options(bench_engine PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    # The particle layer's enums share their names with the reflection layer's enum wrappers, which
    # other benchmark files see: the particle benchmarks compile alone.
    set_source_files_properties(${CMAKE_SOURCE_DIR}/Bench/particle_entries.cpp ${CMAKE_SOURCE_DIR}/Bench/particle_geometry.cpp
                                PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    set_source_files_properties(${CMAKE_SOURCE_DIR}/Bench/particle_sim.cpp ${CMAKE_SOURCE_DIR}/Bench/particle_frame_jobs.cpp
                                PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    set_source_files_properties(${CMAKE_SOURCE_DIR}/Bench/particle_strip_geometry.cpp ${CMAKE_SOURCE_DIR}/Bench/particle_view_clear.cpp
                                PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
  target_link_libraries(bench_engine PRIVATE gameengine benchmark::benchmark benchmark::benchmark_main)
  # The frame graph benchmarks make their programs from the test shader writer; the shader
  # translation's benchmarks assemble theirs and translate them for the Vulkan device.
  target_link_libraries(bench_engine PRIVATE dxbcasm vhvulkanshaders)
  # Formats the engine only reads come from the tests' writers ("support/...").
  target_include_directories(bench_engine PRIVATE ${CMAKE_SOURCE_DIR}/Tests)
  # The draw benchmarks put the recording device in its count-only mode through its test control.
  target_compile_definitions(bench_engine PRIVATE ENGINE_D3D11_RECORDING_CONTROL=1)
  if(OpenSSL_FOUND)
    target_link_libraries(bench_engine PRIVATE OpenSSL::Crypto)
  endif()
  if(TARGET PkgConfig::LIBZIP)
    # Archives have no engine writer: the tests' builder makes the benchmarks' archives.
    target_sources(bench_engine PRIVATE ${CMAKE_SOURCE_DIR}/Tests/support/ArchiveBuilder.cpp)
    target_link_libraries(bench_engine PRIVATE PkgConfig::LIBZIP)
  endif()
  # The HTTP benchmarks talk to the tests' loopback server; the document benchmarks split answers as
  # its fake web services write them.
  target_sources(bench_engine PRIVATE ${CMAKE_SOURCE_DIR}/Tests/support/network/FakeHttpServer.cpp
    ${CMAKE_SOURCE_DIR}/Tests/support/network/LoopbackSockets.cpp
    ${CMAKE_SOURCE_DIR}/Tests/support/network/FakeWebServices.cpp)
  # The sound decoding benchmarks write their files with libsndfile and read them with it directly
  # beside the FMOD stand-in (which loads it at run time).
  target_link_libraries(bench_engine PRIVATE PkgConfig::SNDFILE)
  # The HTTP benchmarks' alternative calls libcurl directly; the engine opens it at run time.
  target_link_libraries(bench_engine PRIVATE PkgConfig::LIBCURL)
  foreach(source ${BENCH_SOURCES})
    get_filename_component(name ${source} NAME_WE)
    file(STRINGS ${source} lines REGEX "^BENCHMARK")
    set(names)
    foreach(line ${lines})
      if(line MATCHES "(BM_[A-Za-z0-9_]+)")
        list(APPEND names ${CMAKE_MATCH_1})
      endif()
    endforeach()
    if(NOT names)
      message(FATAL_ERROR "Bench/${name}.cpp registers no BENCHMARK(BM_...) at the start of a line")
    endif()
    list(REMOVE_DUPLICATES names)
    list(JOIN names "|" alternatives)
    add_test(NAME bench.${name}
      COMMAND bench_engine --benchmark_min_time=0.001 "--benchmark_filter=^(${alternatives})([/<]|$)")
    set_tests_properties(bench.${name} PROPERTIES LABELS bench TIMEOUT 300 ENVIRONMENT ENGINE_BENCH_SMOKE=1)
  endforeach()
endif()

# Stock Lua compiled as C, the alternative of the script-thread benchmarks, in a program of its own:
# it defines the same C names as the engine's Lua, whose number configuration it does not take.
if(benchmark_FOUND)
  file(GLOB stock_lua_sources ${ENGINE_LUA_SOURCE_DIR}/src/*.c)
  list(FILTER stock_lua_sources EXCLUDE REGEX "/luac?\\.c$")
  add_library(stock_lua_c STATIC ${stock_lua_sources})
  set_source_files_properties(${stock_lua_sources} PROPERTIES LANGUAGE C)
  target_compile_definitions(stock_lua_c PUBLIC LUA_USE_POSIX)
  target_compile_options(stock_lua_c PRIVATE -w)
  # The package's luaconf.h names the multiarch header its own build generates (cmake/Lua.cmake
  # writes it); only that header is taken from the engine's Lua build.
  configure_file(${CMAKE_BINARY_DIR}/lua/src/lua5.2-deb-multiarch.h ${CMAKE_BINARY_DIR}/stock_lua/lua5.2-deb-multiarch.h
    COPYONLY)
  target_include_directories(stock_lua_c PUBLIC ${ENGINE_LUA_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/stock_lua)
  target_link_libraries(stock_lua_c PUBLIC m)
  file(GLOB STOCK_LUA_BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Bench/stock_lua/*.cpp)
  add_executable(bench_stock_lua ${STOCK_LUA_BENCH_SOURCES})
  # Its own main also runs the sample's scripts for the start-up alternative, and the bare start that
  # the engine's first frame stands beside (--start-floor).
  target_link_libraries(bench_stock_lua PRIVATE stock_lua_c benchmark::benchmark)
  target_include_directories(bench_stock_lua PRIVATE ${CMAKE_SOURCE_DIR}/Bench)
  add_dependencies(benchmarks bench_stock_lua)
  # Both start-up benchmarks run the sample game that MakeE2EData writes.
  engine_runs_programs(bench_stock_lua MakeE2EData)
  engine_runs_programs(bench_engine MakeE2EData engine)
  # The first frame's floor runs the bare start that bench_stock_lua carries.
  engine_runs_programs(bench_engine bench_stock_lua)
  add_test(NAME bench.stock_lua COMMAND bench_stock_lua --benchmark_min_time=0.001)
  set_tests_properties(bench.stock_lua PROPERTIES LABELS bench TIMEOUT 300 ENVIRONMENT ENGINE_BENCH_SMOKE=1)
endif()
