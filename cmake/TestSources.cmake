# How the test and benchmark programs' own sources compile: their extra options and their compiler.
include_guard(GLOBAL)

# The CI presets compile tests without optimisation ("-O0"): test code is thin, while optimising
# framework-heavy test units costs more than twice the compile time.
set(ENGINE_TEST_COMPILE_OPTIONS "" CACHE STRING "Compile options added to the test and benchmark programs' sources")
# The debug CI build compiles them with clang, which turns the framework-heavy test units into
# unoptimised code in a little over half of g++'s time; the engine they link stays g++'s (both
# compilers share the C++ library and the calling convention). The twins that compile each source
# alone (cmake/CompileAlone.cmake) keep the engine's compiler, so g++ still checks every test source.
set(ENGINE_TEST_COMPILER "" CACHE STRING "Compiler of the test and benchmark programs' sources when not the engine's (clang++ only)")
if(ENGINE_TEST_COMPILER AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  find_program(engine_test_compiler_path ${ENGINE_TEST_COMPILER})
  if(engine_test_compiler_path)
    execute_process(COMMAND ${engine_test_compiler_path} --version OUTPUT_VARIABLE engine_test_compiler_version)
  endif()
  if(NOT engine_test_compiler_version MATCHES "clang")
    message(FATAL_ERROR "ENGINE_TEST_COMPILER: '${ENGINE_TEST_COMPILER}' is not a clang compiler on this machine")
  endif()
  set(engine_test_launcher sh ${CMAKE_CURRENT_LIST_DIR}/TestCompiler.sh ${engine_test_compiler_path}
    ${CMAKE_CXX_COMPILER} ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

# Gives a test or benchmark target's own sources the options and the compiler above.
function(engine_test_sources target)
  target_compile_options(${target} PRIVATE ${ENGINE_TEST_COMPILE_OPTIONS})
  if(engine_test_launcher)
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER "${engine_test_launcher}")
  endif()
endfunction()

# Programs that a test or benchmark program runs (or whose output it reads) while it runs, not while
# it compiles. With Ninja each becomes a dependency of the program's link step only: a target-level
# dependency would also hold back every compile of the program until those programs are linked, that
# is until the whole engine is built, leaving the end of a build from scratch to a few units on their
# own. Other generators know another target's file only through a target-level dependency.
function(engine_runs_programs target)
  foreach(program ${ARGN})
    if(CMAKE_GENERATOR MATCHES "Ninja")
      set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS $<TARGET_FILE:${program}>)
    else()
      add_dependencies(${target} ${program})
    endif()
  endforeach()
endfunction()
