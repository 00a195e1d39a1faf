# A unity unit hides a source that uses a name only another file of its unit declares: alone (a build
# without ENGINE_UNITY, the one a plain "cmake -B build" makes) that file does not compile. Each target
# built in unity units gets a twin, <target>_alone, an object library of the same sources with the
# same include paths, definitions and options, each compiled alone for syntax only (through the
# target's compiler launcher, cmake/CompileAlone.sh: no object is written). The twins are not part of
# any build target: scripts/sources-alone.py builds the objects of the sources that need checking
# (those whose unit's inputs changed since the last passing check), or all of them.
#
# A test program's twin reads the precompiled test framework (cmake/Tests.cmake names it in the
# target property ENGINE_ALONE_PCH: "test_pch" to share that target's, "own" for one of its own);
# the framework and standard headers it holds are no engine header, so a source that forgets an
# engine include still fails alone.

# Adds the twin of every target of this folder that compiles in unity units.
function(engine_add_alone_twins)
  get_property(targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(unity ${target} UNITY_BUILD)
    if(NOT unity)
      continue()
    endif()
    get_target_property(target_sources ${target} SOURCES)
    set(alone)
    foreach(source ${target_sources})
      if(NOT source MATCHES "\\.(cpp|cxx|cc)$" OR source MATCHES "^\\$<")
        continue()
      endif()
      if(NOT IS_ABSOLUTE ${source})
        set(source ${CMAKE_CURRENT_SOURCE_DIR}/${source})
      endif()
      # Files kept out of the units already compile alone in every build; generated files are the
      # build's own.
      get_source_file_property(skipped ${source} SKIP_UNITY_BUILD_INCLUSION)
      get_source_file_property(generated ${source} GENERATED)
      if(skipped OR generated)
        continue()
      endif()
      list(APPEND alone ${source})
    endforeach()
    if(NOT alone)
      continue()
    endif()
    add_library(${target}_alone OBJECT EXCLUDE_FROM_ALL ${alone})
    # The build's own compiler, also for test sources that the unity build compiles with another
    # (cmake/TestSources.cmake).
    set(twin_launcher sh ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/CompileAlone.sh ${CMAKE_CXX_COMPILER_LAUNCHER})
    set_target_properties(${target}_alone PROPERTIES UNITY_BUILD OFF CXX_COMPILER_LAUNCHER "${twin_launcher}")
    target_include_directories(${target}_alone PRIVATE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target}_alone PRIVATE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
    target_compile_options(${target}_alone PRIVATE $<TARGET_PROPERTY:${target},COMPILE_OPTIONS>)
    get_target_property(pch ${target} ENGINE_ALONE_PCH)
    if(pch STREQUAL "own")
      target_precompile_headers(${target}_alone PRIVATE ${ENGINE_TEST_PCH_HEADERS})
    elseif(pch)
      target_precompile_headers(${target}_alone REUSE_FROM ${pch})
    endif()
  endforeach()
endfunction()
