# One Google Benchmark program per file of Bench/. Each measures an engine hot path beside a
# well-known alternative in the same run: BM_<Thing>_Engine beside BM_<Thing>_<Alternative>
# (scripts/bench.sh pairs them by that name and prints the ratios).
#
# CTest runs each program once for a moment (label "bench"), so that none stops building or running
# unnoticed; the figures of such a run mean nothing.
find_package(benchmark QUIET)
find_package(OpenSSL)
# libzip is the archive benchmark's alternative only; without it that program is not built.
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(LIBZIP QUIET IMPORTED_TARGET libzip)
endif()
if(benchmark_FOUND)
  file(GLOB BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Bench/*.cpp)
  foreach(source ${BENCH_SOURCES})
    get_filename_component(name ${source} NAME_WE)
    if(name STREQUAL "archive" AND NOT TARGET PkgConfig::LIBZIP)
      message(STATUS "libzip not found: bench_archive is not built")
      continue()
    endif()
    add_executable(bench_${name} ${source})
    target_link_libraries(bench_${name} PRIVATE gameengine benchmark::benchmark benchmark::benchmark_main)
    if(name STREQUAL "archive")
      # Archives have no engine writer: the tests' builder makes the benchmark's archives.
      target_sources(bench_${name} PRIVATE ${CMAKE_SOURCE_DIR}/Tests/support/ArchiveBuilder.cpp)
      target_include_directories(bench_${name} PRIVATE ${CMAKE_SOURCE_DIR}/Tests)
      target_link_libraries(bench_${name} PRIVATE PkgConfig::LIBZIP)
    endif()
    if(OpenSSL_FOUND)
      target_link_libraries(bench_${name} PRIVATE OpenSSL::Crypto)
    endif()
    add_test(NAME bench.${name} COMMAND bench_${name} --benchmark_min_time=0.001)
    set_tests_properties(bench.${name} PROPERTIES LABELS bench TIMEOUT 300)
  endforeach()
endif()
