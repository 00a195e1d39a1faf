# One GoogleTest executable per folder of Tests/ (test_<folder>), linked to the layer it tests. CTest
# knows each test case on its own (listed from the program when CTest runs, not when it builds), so a
# long program does not hold up the others and a hung case times out alone.
#
# Tests/support/ is not a program: its sources, when it has any, make the library test_support that
# every test program links; Tests/ is on every program's include path ("support/...").
find_package(GTest REQUIRED)
find_package(OpenSSL)
include(GoogleTest)

# The layer each test program links: the layer it tests, so that it sees nothing above it.
set(ENGINE_TEST_LAYER_core core)
set(ENGINE_TEST_LAYER_containers meta)
set(ENGINE_TEST_LAYER_meta meta)
set(ENGINE_TEST_LAYER_streams streams)
set(ENGINE_TEST_LAYER_metastream streams)
set(ENGINE_TEST_LAYER_json streams)
set(ENGINE_TEST_LAYER_resources resources)
set(ENGINE_TEST_LAYER_render render)
set(ENGINE_TEST_LAYER_platform platform)

# The test cases that start threads or run jobs, as a GoogleTest filter per program ("*": all of
# them). They carry the CTest label "threaded", which the ThreadSanitizer build runs; a
# ThreadSanitizer build makes only these programs.
set(ENGINE_TEST_THREADED_core
  "JobScheduler*:ThreadPool*:CallbackQueue*:QueuedAction*:Thread*:EventPool*:Sync*:ObjectPool*:AsyncHeap*:CoreRuntime*:EventLogger*:Console*:MessageRegistry*")
set(ENGINE_TEST_THREADED_streams "*")
set(ENGINE_TEST_THREADED_metastream "*")

# Headers compiled once per layer and reused by every test program of that layer: the test framework
# and the standard headers most tests include, then the most-included engine headers each layer sees.
set(ENGINE_TEST_PCH_COMMON <gtest/gtest.h> <vector> <string> <cstring> <cstdint> <thread> <atomic>)
set(ENGINE_TEST_PCH_core [["core/text/String.h"]] [["core/text/Symbol.h"]])
set(ENGINE_TEST_PCH_meta ${ENGINE_TEST_PCH_core} [["meta/MetaClassDescription.h"]])
set(ENGINE_TEST_PCH_streams ${ENGINE_TEST_PCH_meta})
set(ENGINE_TEST_PCH_resources ${ENGINE_TEST_PCH_meta})
set(ENGINE_TEST_PCH_render ${ENGINE_TEST_PCH_meta})

set(ENGINE_TEST_TIMEOUT 60 CACHE STRING "Seconds one test case may run before CTest stops it")
option(ENGINE_TEST_PCH "Precompile the headers most tests include" ON)
option(ENGINE_TEST_SHUFFLE "Run each test program's cases in a random order" ON)

set(test_args)
if(ENGINE_TEST_SHUFFLE)
  list(APPEND test_args --gtest_shuffle)
endif()
set(test_properties TIMEOUT ${ENGINE_TEST_TIMEOUT})
if(ENGINE_TSAN)
  list(APPEND test_properties ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1")
endif()

file(GLOB support_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Tests/support/*.cpp)
if(support_sources)
  add_library(test_support STATIC ${support_sources})
  target_include_directories(test_support PUBLIC ${CMAKE_SOURCE_DIR}/Tests)
  # Helpers may use the core library; a program of a higher layer sees its own layer's headers anyway.
  target_link_libraries(test_support PUBLIC GTest::gtest GTest::gmock PRIVATE engine_core)
endif()

# Every test program, built by the target "tests".
add_custom_target(tests)

file(GLOB TEST_DIRS LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/Tests/*)
foreach(dir ${TEST_DIRS})
  get_filename_component(subsystem ${dir} NAME)
  if(NOT IS_DIRECTORY ${dir} OR subsystem STREQUAL "support")
    continue()
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    continue()
  endif()
  set(threaded_filter "${ENGINE_TEST_THREADED_${subsystem}}")
  if(ENGINE_TSAN AND NOT threaded_filter)
    continue()
  endif()
  set(target test_${subsystem})
  add_executable(${target} ${sources})
  add_dependencies(tests ${target})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/Tests)
  set(layer ${ENGINE_TEST_LAYER_${subsystem}})
  if(NOT layer)
    message(FATAL_ERROR "Tests/${subsystem}: name the layer it tests in cmake/Tests.cmake")
  endif()
  if(layer STREQUAL "platform")
    set(layer_target vhplatform)
  else()
    set(layer_target engine_${layer})
  endif()
  target_link_libraries(${target} PRIVATE ${layer_target} GTest::gtest GTest::gmock GTest::gtest_main)
  if(TARGET test_support)
    target_link_libraries(${target} PRIVATE test_support)
  endif()
  # OpenSSL serves some tests as a reference implementation; the engine never links it for digests.
  if(OpenSSL_FOUND)
    target_link_libraries(${target} PRIVATE OpenSSL::Crypto)
    target_compile_definitions(${target} PRIVATE ENGINE_TEST_HAVE_OPENSSL=1)
  endif()

  # The first program of a layer with a few sources compiles the layer's header set; the others
  # reuse it (their compile options are the same, their include root is the layer's).
  list(LENGTH sources source_count)
  if(ENGINE_TEST_PCH)
    if(test_pch_owner_${layer})
      target_precompile_headers(${target} REUSE_FROM ${test_pch_owner_${layer}})
    elseif(source_count GREATER_EQUAL 3)
      target_precompile_headers(${target} PRIVATE ${ENGINE_TEST_PCH_COMMON} ${ENGINE_TEST_PCH_${layer}})
      set(test_pch_owner_${layer} ${target})
    endif()
  endif()

  # Cases are named <folder>.<suite>.<case>, so "ctest -R '^core\.'" runs one program's.
  set(discover_args TEST_PREFIX "${subsystem}." EXTRA_ARGS ${test_args}
    DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120)
  if(threaded_filter STREQUAL "*")
    gtest_discover_tests(${target} ${discover_args} PROPERTIES ${test_properties} LABELS threaded)
  elseif(threaded_filter)
    gtest_discover_tests(${target} ${discover_args} TEST_FILTER "${threaded_filter}"
      PROPERTIES ${test_properties} LABELS threaded)
    gtest_discover_tests(${target} ${discover_args} TEST_FILTER "-${threaded_filter}"
      PROPERTIES ${test_properties})
  else()
    gtest_discover_tests(${target} ${discover_args} PROPERTIES ${test_properties})
  endif()
  add_custom_target(tests_${subsystem} DEPENDS ${target})
endforeach()
