# One GoogleTest executable per folder of Tests/, registered with CTest under the folder's name.
# Tests of the core libraries (everything below the engine shell) carry the label "core" so that the
# sanitizer build can run just them.
find_package(GTest REQUIRED)
find_package(OpenSSL)

set(ENGINE_CORE_TEST_DIRS core containers meta streams metastream json resources)

file(GLOB TEST_DIRS LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/Tests/*)
foreach(dir ${TEST_DIRS})
  if(NOT IS_DIRECTORY ${dir})
    continue()
  endif()
  get_filename_component(subsystem ${dir} NAME)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    continue()
  endif()
  set(target test_${subsystem})
  add_executable(${target} ${sources})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/Tests)
  target_link_libraries(${target} PRIVATE gameengine GTest::gtest GTest::gmock GTest::gtest_main)
  # OpenSSL serves some tests as a reference implementation; the engine never links it for digests.
  if(OpenSSL_FOUND)
    target_link_libraries(${target} PRIVATE OpenSSL::Crypto)
    target_compile_definitions(${target} PRIVATE ENGINE_TEST_HAVE_OPENSSL=1)
  endif()
  add_test(NAME ${subsystem} COMMAND ${target})
  if(subsystem IN_LIST ENGINE_CORE_TEST_DIRS)
    set_tests_properties(${subsystem} PROPERTIES LABELS core)
  endif()
  add_custom_target(tests_${subsystem} DEPENDS ${target})
endforeach()

# The core libraries' tests, built together for the sanitizer run.
add_custom_target(core_tests)
foreach(subsystem ${ENGINE_CORE_TEST_DIRS})
  if(TARGET test_${subsystem})
    add_dependencies(core_tests test_${subsystem})
  endif()
endforeach()
