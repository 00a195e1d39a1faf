# One GoogleTest executable per folder of Tests/ (test_<folder>), linked to the layer it tests. CTest
# runs each program as a few shards with a time limit, so a long program does not hold up the
# others.
#
# The layer a program tests comes from its folder: Tests/<folder> tests the layer that owns
# Engine/GameEngine/<folder>, and its sub-folders (Tests/streams/json/) hold the tests of the engine
# folder's sub-folders, in the same program under its one environment. A folder that mirrors no
# engine folder (checks over several folders, the platform stand-ins, a program whose environment
# must differ from its folder's) names its layer on the first line of a file of its own,
# tested-layer.txt.
#
# Threaded test cases are known by their names: a case whose suite or own name contains "Threaded"
# starts threads or runs jobs. Such cases carry the CTest label "threaded", which the
# ThreadSanitizer build runs; that build compiles only the test files that define one (and the files
# that define no test: fixtures, environments, helpers).
#
# Tests/support/ is not a program: its sources, when it has any, make the library test_support that
# every test program links; Tests/ is on every program's include path ("support/...").
find_package(GTest REQUIRED)
find_package(OpenSSL)
# vkd3d's shader translator (found for the Vulkan device's shader translation) checks that the test
# shader writer's containers are ones a real translator accepts (Tests/dxbcasm/). SPIR-V modules the
# translation makes are checked with spirv-val when it is installed.
find_program(SPIRV_VAL_PROGRAM spirv-val)
# libsquish makes and decodes the block-compressed texture fixtures of the render tests (the engine
# passes compressed blocks on as they are and decodes none).
# (Its pkg-config file names an empty prefix, so the header and library are found directly.)
find_path(SQUISH_INCLUDE_DIR squish.h REQUIRED)
find_library(SQUISH_LIBRARY squish REQUIRED)

# The test framework and the standard headers most tests include, compiled once for every test
# program that compiles its sources alone. No engine header is among them: a test source that forgets
# one of those still fails to compile, as it would in a build without precompiled headers.
set(ENGINE_TEST_PCH_HEADERS <gtest/gtest.h> <vector> <string> <cstring> <cstdint> <thread> <atomic>)

set(ENGINE_TEST_TIMEOUT 300 CACHE STRING "Seconds one shard of a test program may run before CTest stops it")
option(ENGINE_TEST_PCH "Precompile the headers most tests include" ON)
option(ENGINE_UNITY_TESTS "Unity build of the test programs too (with ENGINE_UNITY)" ON)
if(ENGINE_UNITY AND ENGINE_UNITY_TESTS)
  set(engine_tests_in_units ON)
else()
  set(engine_tests_in_units OFF)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/TestSources.cmake)
option(ENGINE_TEST_SHUFFLE "Run each test program's cases in a random order" ON)

set(test_args)
if(ENGINE_TEST_SHUFFLE)
  list(APPEND test_args --gtest_shuffle)
endif()

file(GLOB support_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Tests/support/*.cpp)
if(support_sources)
  add_library(test_support STATIC ${support_sources})
  target_include_directories(test_support PUBLIC ${CMAKE_SOURCE_DIR}/Tests)
  # Helpers may use the stream layer (the archive builder writes containers); a program of a higher
  # layer sees its own layer's headers anyway.
  target_link_libraries(test_support PUBLIC GTest::gtest GTest::gmock PRIVATE engine_streams)
  engine_test_sources(test_support)
endif()

# The loopback fakes of the network tests (Tests/support/network/): HTTP and HTTPS servers the tests
# start and talk to. Programs that use them link this library.
file(GLOB network_support_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Tests/support/network/*.cpp)
find_package(OpenSSL REQUIRED)
add_library(test_network_support STATIC ${network_support_sources})
target_include_directories(test_network_support PUBLIC ${CMAKE_SOURCE_DIR}/Tests)
target_link_libraries(test_network_support PUBLIC Threads::Threads PRIVATE OpenSSL::SSL OpenSSL::Crypto)
engine_test_sources(test_network_support)

# Registers shard i of count (named <name>.<i>) of the program's cases that match the filter.
function(engine_add_test_shards target name filter count label)
  math(EXPR last "${count} - 1")
  foreach(index RANGE ${last})
    add_test(NAME ${name}.${index} COMMAND ${target} ${test_args} --gtest_filter=${filter})
    set(environment "GTEST_TOTAL_SHARDS=${count}" "GTEST_SHARD_INDEX=${index}")
    if(ENGINE_TSAN)
      list(APPEND environment "TSAN_OPTIONS=halt_on_error=1")
    endif()
    set_tests_properties(${name}.${index} PROPERTIES TIMEOUT ${ENGINE_TEST_TIMEOUT} ENVIRONMENT "${environment}")
    if(label)
      set_tests_properties(${name}.${index} PROPERTIES LABELS ${label})
    endif()
  endforeach()
endfunction()

# Sources that decide a macro before their first include cannot take a precompiled header (which
# comes first) or share a unit with other files: the assertion test switches the debug assertions
# on for itself.
set_source_files_properties(${CMAKE_SOURCE_DIR}/Tests/core/AssertTest.cpp PROPERTIES SKIP_PRECOMPILE_HEADERS ON
  SKIP_UNITY_BUILD_INCLUSION ON)

# The GoogleTest filter of the threaded cases, and the TEST lines that define one.
set(ENGINE_TEST_THREADED_FILTER "*Threaded*")
set(ENGINE_TEST_LINE_REGEX "^[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST)\\([ \t]*[A-Za-z0-9_]+[ \t]*,[ \t]*[A-Za-z0-9_]+")
set(ENGINE_TEST_THREADED_LINE_REGEX "^[ \t]*[A-Z_]+\\([ \t]*[A-Za-z0-9_]*Threaded|^[ \t]*[A-Z_]+\\([ \t]*[A-Za-z0-9_]+[ \t]*,[ \t]*[A-Za-z0-9_]*Threaded")

# Sorts a program's sources: <out>_threaded, the files that define a threaded case, and <out>_plain,
# those that define another case (a file may be in both); files that define no case are in neither.
function(engine_sort_test_sources out)
  set(threaded)
  set(plain)
  foreach(source ${ARGN})
    file(STRINGS ${source} test_lines REGEX "${ENGINE_TEST_LINE_REGEX}")
    foreach(line ${test_lines})
      if(line MATCHES "${ENGINE_TEST_THREADED_LINE_REGEX}")
        list(APPEND threaded ${source})
      else()
        list(APPEND plain ${source})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES threaded)
  list(REMOVE_DUPLICATES plain)
  set(${out}_threaded ${threaded} PARENT_SCOPE)
  set(${out}_plain ${plain} PARENT_SCOPE)
endfunction()

# Lists that every subsystem adds to are split by owner: each Tests/<folder>/<List>.inl holds its
# folder's rows, and the build gathers them into one generated include, All<List>.inl under
# generated/tests/, which the program that checks the list expands (a new subsystem adds its own
# file). The parts are named relative to Tests/, so the generated text is the same in every clone.
set(ENGINE_TEST_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated/tests)
function(engine_gather_test_list name)
  file(GLOB parts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Tests/*/${name}.inl)
  set(text "// Every Tests/<folder>/${name}.inl, gathered by cmake/Tests.cmake.\n")
  foreach(part ${parts})
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR}/Tests ${part})
    string(APPEND text "#include \"${relative}\"\n")
  endforeach()
  file(CONFIGURE OUTPUT ${ENGINE_TEST_GENERATED_DIR}/All${name}.inl CONTENT "${text}" @ONLY)
endfunction()
# Catalogued types not yet described, by owner (Tests/engine/TypeRegistrationCompletenessTest.cpp).
engine_gather_test_list(PendingTypes)
# Script functions not yet built, by owner (Tests/engine/ScriptFunctionCompletenessTest.cpp).
engine_gather_test_list(PendingScriptFunctions)

# Every test program, built by the target "tests".
add_custom_target(tests)
# The precompiled framework's owner: its only definitions are those every test program has, as the
# compiler takes a precompiled header only where each macro defined when it was made is defined.
# Programs built in unity units do not read it, only their twins that compile each source alone
# (cmake/CompileAlone.cmake), which build it when they are built.
if(ENGINE_TEST_PCH)
  set(test_pch_source ${CMAKE_BINARY_DIR}/generated/TestPrecompiledHeaders.cpp)
  file(CONFIGURE OUTPUT ${test_pch_source} CONTENT "// Owner of the test programs' precompiled headers (cmake/Tests.cmake).\n")
  if(engine_tests_in_units)
    add_library(test_pch OBJECT EXCLUDE_FROM_ALL ${test_pch_source})
  else()
    add_library(test_pch OBJECT ${test_pch_source})
  endif()
  target_link_libraries(test_pch PRIVATE GTest::gtest GTest::gmock)
  target_compile_definitions(test_pch PRIVATE ENGINE_D3D11_RECORDING_CONTROL=1)
  target_compile_options(test_pch PRIVATE ${ENGINE_TEST_COMPILE_OPTIONS})
  target_precompile_headers(test_pch PRIVATE ${ENGINE_TEST_PCH_HEADERS})
endif()

# Builds may take the test programs of a band of layers: up to ENGINE_TEST_TOP_LAYER, above
# ENGINE_TEST_ABOVE_LAYER. The platform's programs count as the lowest layer.
get_property(engine_layer_order GLOBAL PROPERTY ENGINE_LAYER_ORDER)
foreach(bound TOP ABOVE)
  if(ENGINE_TEST_${bound}_LAYER)
    list(FIND engine_layer_order ${ENGINE_TEST_${bound}_LAYER} engine_${bound}_layer_position)
    if(engine_${bound}_layer_position LESS 0)
      message(FATAL_ERROR "ENGINE_TEST_${bound}_LAYER: no layer is named '${ENGINE_TEST_${bound}_LAYER}'")
    endif()
  endif()
endforeach()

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
  set(layer ${ENGINE_LAYER_OF_${subsystem}})
  # A line "on the vulkan device" (after the layer's) runs an engine layer's program on Mesa's
  # software device: it links the Vulkan device (chosen by the program, support/RenderDeviceChoice.h)
  # and its cases carry the vulkan label and environment.
  set(on_vulkan FALSE)
  if(EXISTS ${dir}/tested-layer.txt)
    file(STRINGS ${dir}/tested-layer.txt tested_lines)
    list(GET tested_lines 0 layer)
    string(STRIP "${layer}" layer)
    foreach(tested_line IN LISTS tested_lines)
      string(STRIP "${tested_line}" tested_line)
      if(tested_line STREQUAL "on the vulkan device")
        set(on_vulkan TRUE)
      endif()
    endforeach()
  endif()
  if(NOT layer)
    message(FATAL_ERROR "Tests/${subsystem}: no engine folder of that name; name the layer it tests in Tests/${subsystem}/tested-layer.txt")
  endif()
  # The Vulkan device's program stands on the platform and the Vulkan loader alone, but is built
  # wherever the layers above the foundation are: its device is the second render device.
  if(layer STREQUAL "vulkan")
    if(ENGINE_TEST_TOP_LAYER OR ENGINE_TSAN)
      continue()
    endif()
    set(layer_position 1000)
  else()
    list(FIND engine_layer_order ${layer} layer_position)
  endif()
  if(layer_position LESS 0 AND NOT layer STREQUAL "platform")
    message(FATAL_ERROR "Tests/${subsystem}: no layer is named '${layer}'")
  endif()
  if(ENGINE_TEST_TOP_LAYER AND layer_position GREATER engine_TOP_layer_position)
    continue()
  endif()
  if(ENGINE_TEST_ABOVE_LAYER AND NOT layer_position GREATER engine_ABOVE_layer_position)
    continue()
  endif()
  engine_sort_test_sources(cases ${sources})
  if(ENGINE_TSAN)
    if(NOT cases_threaded)
      continue()
    endif()
    # Only the files that define a threaded case, and those that define none.
    set(kept ${cases_threaded})
    foreach(source ${sources})
      if(NOT source IN_LIST cases_threaded AND NOT source IN_LIST cases_plain)
        list(APPEND kept ${source})
      endif()
    endforeach()
    set(sources ${kept})
  endif()
  set(target test_${subsystem})
  add_executable(${target} ${sources})
  add_dependencies(tests ${target})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/Tests ${ENGINE_TEST_GENERATED_DIR})
  engine_test_sources(${target})
  # Unity builds compile a program's test files a few at a time in one unit, as the engine's.
  if(engine_tests_in_units)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ENGINE_UNITY_BATCH})
    # Fixtures in a file's anonymous namespace are fine; g++ only warns because the unit includes
    # the file rather than compiling it.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
  if(layer STREQUAL "platform")
    set(layer_target vhplatform)
  elseif(layer STREQUAL "vulkan")
    set(layer_target vhvulkan)
  else()
    set(layer_target engine_${layer})
  endif()
  target_link_libraries(${target} PRIVATE ${layer_target} GTest::gtest GTest::gmock GTest::gtest_main)
  # The recording device's test control (d3d11/recording/RecordingControl.h) compiles only here and
  # in the test tools; engine code that includes it fails to build.
  target_compile_definitions(${target} PRIVATE ENGINE_D3D11_RECORDING_CONTROL=1)
  if(TARGET test_support)
    target_link_libraries(${target} PRIVATE test_support)
  endif()
  # Any program may create the test shaders (a static library: only what a program uses is linked).
  target_link_libraries(${target} PRIVATE dxbcasm)
  if(subsystem STREQUAL "dxbcasm" AND VKD3D_SHADER_FOUND)
    target_link_libraries(${target} PRIVATE PkgConfig::VKD3D_SHADER)
    target_compile_definitions(${target} PRIVATE ENGINE_TEST_HAVE_VKD3D_SHADER=1)
  endif()
  # The assembler's text shaders (tools/dxbcasm/shaders/), and the Vulkan device's shader translation;
  # the scene's light clustering runs the sample game's compute programs.
  if(subsystem STREQUAL "dxbcasm" OR subsystem STREQUAL "platform" OR subsystem STREQUAL "vulkan" OR
     subsystem STREQUAL "scene" OR on_vulkan)
    target_compile_definitions(${target} PRIVATE ENGINE_TEST_DXBCASM_SHADERS="${CMAKE_SOURCE_DIR}/tools/dxbcasm/shaders")
  endif()
  # Built and run wherever the assembler's own tests are.
  if(subsystem STREQUAL "dxbcasm")
    add_dependencies(tests dxbcasm_command)
    # The assembler's command: a text shader assembles into a container; a fault exits 1 naming the file
    # and line, and writes nothing.
    add_test(NAME dxbcasm_command_assembles
      COMMAND sh -c "rm -f \"$1\" && \"$0\" \"${CMAKE_SOURCE_DIR}/tools/dxbcasm/shaders/textured_ps.asm\" \"$1\" && head -c 4 \"$1\" | grep -q DXBC"
        $<TARGET_FILE:dxbcasm_command> ${CMAKE_BINARY_DIR}/probes/textured_ps.dxbc)
    file(WRITE ${CMAKE_BINARY_DIR}/probes/BadRegister.asm "ps_4_0\n\nmov o0.xyzw, q0.xyzw\n")
    add_test(NAME dxbcasm_command_names_the_line
      COMMAND sh -c "rm -f \"$1\"; \"$0\" \"$2\" \"$1\" 2>\"$1.err\"; test $? -eq 1 && test ! -e \"$1\" && grep -F \"BadRegister.asm: line 3: unknown register 'q0.xyzw'\" \"$1.err\""
        $<TARGET_FILE:dxbcasm_command> ${CMAKE_BINARY_DIR}/probes/BadRegister.dxbc ${CMAKE_BINARY_DIR}/probes/BadRegister.asm)
    set_tests_properties(dxbcasm_command_assembles dxbcasm_command_names_the_line PROPERTIES LABELS core)
  endif()
  if(on_vulkan)
    target_link_libraries(${target} PRIVATE vhvulkan)
  endif()
  if(subsystem STREQUAL "platform")
    target_link_libraries(${target} PRIVATE vhvulkanshaders)
    target_compile_definitions(${target} PRIVATE
      ENGINE_TEST_TRANSLATOR_REGRESSIONS="${CMAKE_SOURCE_DIR}/Tests/platform/vulkan/translator_regressions")
    if(SPIRV_VAL_PROGRAM)
      target_compile_definitions(${target} PRIVATE ENGINE_TEST_SPIRV_VAL="${SPIRV_VAL_PROGRAM}")
    endif()
  endif()
  # OpenSSL serves some tests as a reference implementation; the engine never links it for digests.
  # The window-system tests drive SDL itself (events pushed into its queue); the FMOD stand-in's tests
  # write their sound files with libsndfile.
  if(subsystem STREQUAL "platform")
    target_link_libraries(${target} PRIVATE PkgConfig::SDL2 PkgConfig::SNDFILE)
  endif()
  # The shell's executable cases run the engine against the loopback web services too.
  if(subsystem STREQUAL "network" OR subsystem STREQUAL "app")
    target_link_libraries(${target} PRIVATE test_network_support)
  endif()
  if(subsystem STREQUAL "render")
    target_include_directories(${target} SYSTEM PRIVATE ${SQUISH_INCLUDE_DIR})
    target_link_libraries(${target} PRIVATE ${SQUISH_LIBRARY})
  endif()
  if(OpenSSL_FOUND)
    target_link_libraries(${target} PRIVATE OpenSSL::Crypto)
    target_compile_definitions(${target} PRIVATE ENGINE_TEST_HAVE_OPENSSL=1)
  endif()

  list(LENGTH sources source_count)
  # Unity units already share their headers, and a precompiled header both costs more than it saves
  # there and keeps ccache from reusing results across clones.
  if(ENGINE_TEST_PCH AND NOT engine_tests_in_units)
    if(subsystem STREQUAL "platform")
      # SDL's flags define a macro the shared precompiled headers were made without.
      target_precompile_headers(${target} PRIVATE ${ENGINE_TEST_PCH_HEADERS})
    else()
      target_precompile_headers(${target} REUSE_FROM test_pch)
    endif()
  endif()

  # The program runs as a few shards (GoogleTest's own sharding), each a CTest test with a time
  # limit, so that its cases spread over the processors without paying a process start per case
  # (which dominates under the sanitizers). About one shard per three source files, at most eight.
  math(EXPR shard_count "(${source_count} + 2) / 3")
  if(shard_count GREATER 8)
    set(shard_count 8)
  endif()
  # A program whose cases are all threaded runs as one group, labelled threaded.
  if(cases_threaded AND NOT cases_plain)
    engine_add_test_shards(${target} ${subsystem} "*" ${shard_count} threaded)
  elseif(cases_threaded)
    engine_add_test_shards(${target} ${subsystem}.threaded "${ENGINE_TEST_THREADED_FILTER}" ${shard_count} threaded)
    if(NOT ENGINE_TSAN)
      engine_add_test_shards(${target} ${subsystem} "-${ENGINE_TEST_THREADED_FILTER}" ${shard_count} "")
    endif()
  else()
    engine_add_test_shards(${target} ${subsystem} "*" ${shard_count} "")
  endif()
  if(engine_tests_in_units AND ENGINE_TEST_PCH)
    # The twin that compiles each source alone reads the precompiled framework.
    if(subsystem STREQUAL "platform")
      set_target_properties(${target} PROPERTIES ENGINE_ALONE_PCH own)
    else()
      set_target_properties(${target} PROPERTIES ENGINE_ALONE_PCH test_pch)
    endif()
  endif()
  add_custom_target(tests_${subsystem} DEPENDS ${target})
  if(layer STREQUAL "vulkan" OR on_vulkan)
    # Mesa's software device, two rasteriser threads, its shader cache in the build folder.
    get_property(vulkan_tests DIRECTORY PROPERTY TESTS)
    list(FILTER vulkan_tests INCLUDE REGEX "^${subsystem}\\.")
    set_property(TEST ${vulkan_tests} APPEND PROPERTY ENVIRONMENT
      "VK_ICD_FILENAMES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json" "LP_NUM_THREADS=2"
      "MESA_SHADER_CACHE_DIR=${CMAKE_BINARY_DIR}/mesa-shader-cache")
    set_property(TEST ${vulkan_tests} PROPERTY LABELS vulkan)
  endif()
endforeach()

# The executable opens the Vulkan loader only when the Vulkan device is asked for: it is no library the
# executable needs (the check also needs the C library there, so that an unreadable file fails). Built
# wherever the executable's own cases are.
if(TARGET test_app AND NOT ENGINE_TSAN AND CMAKE_READELF)
  add_test(NAME vulkan.engine_needs_no_loader
    COMMAND sh -c "needed=$(\"$0\" -d \"$1\") && echo \"$needed\" | grep -q 'NEEDED.*libc[.]so' && ! echo \"$needed\" | grep 'NEEDED.*libvulkan'"
      ${CMAKE_READELF} $<TARGET_FILE:engine>)
  set_tests_properties(vulkan.engine_needs_no_loader PROPERTIES LABELS vulkan)
endif()

# The type tables' golden dumps, one file per family.
if(TARGET test_engine)
  target_compile_definitions(test_engine PRIVATE ENGINE_TYPE_TABLE_GOLDEN_DIR="${CMAKE_SOURCE_DIR}/Tests/engine/golden")
  # The check of how script functions turn numbers into integers reads the engine's sources.
  target_compile_definitions(test_engine PRIVATE ENGINE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()

# The text tests make fonts with the font maker (tools/MakeFont), as the sample game does.
if(TARGET test_text AND TARGET makefont)
  target_link_libraries(test_text PRIVATE makefont)
endif()

# The frame build's golden dumps of its graphs (Tests/scene/render/RenderFrameBuildTest.cpp).
if(TARGET test_scene)
  target_compile_definitions(test_scene PRIVATE ENGINE_FRAME_GOLDEN_DIR="${CMAKE_SOURCE_DIR}/Tests/render/golden")
endif()

# The shell's golden traces, and the engine executable run in temporary folders (each case a CTest
# test of its own, on a copy of the sample game that MakeE2EData writes once for all of them).
if(TARGET test_app)
  target_compile_definitions(test_app PRIVATE ENGINE_APP_GOLDEN_DIR="${CMAKE_SOURCE_DIR}/Tests/app/golden")
  if(NOT ENGINE_TSAN)
    set(sample_game ${CMAKE_BINARY_DIR}/e2e-sample-game)
    add_test(NAME app.executable.sample_game COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}
      sh -c "rm -rf '${sample_game}' && '$<TARGET_FILE:MakeE2EData>' '${sample_game}'")
    set_tests_properties(app.executable.sample_game PROPERTIES FIXTURES_SETUP app_sample_game LABELS executable)
    # Cases with a file of their own in Tests/app/cases/ (NAME.sh), each sourced by executable_cases.sh.
    file(GLOB case_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Tests/app/cases/*.sh)
    set(file_cases)
    foreach(case_file IN LISTS case_files)
      get_filename_component(case_name ${case_file} NAME_WE)
      list(APPEND file_cases ${case_name})
    endforeach()
    foreach(case boot errors_visible second_instance sigterm sigint time_limit failing_device no_home bad_option help
      watchdog mixed_case script_checks scenes sound_disabled sound_capture stuck_script os_exit binary_load bad_chunk registry lock_symlink
      dialog_data dialog_run dialog_run_from_project dialog_run_from_callback dialog_choice dialog_choice_b legacy_dialog line walking input_script input_mapper
      click_after_move window_without_display headless_without_sdl window_without_sdl play_script
      store_clients save_load road road_voice scene_sound corrupt_save refused_bank enciphered_magic saves_side_by_side
      shader_pack effect_preload vulkan_frame_dump vulkan_road_frame vulkan_window device_parity no_vulkan_device
      subtitle_text2
      ${file_cases})
      add_test(NAME app.executable.${case}
        COMMAND bash ${CMAKE_SOURCE_DIR}/Tests/app/executable_cases.sh ${case} $<TARGET_FILE:engine> ${sample_game})
      set_tests_properties(app.executable.${case} PROPERTIES TIMEOUT 60 LABELS executable
        FIXTURES_REQUIRED app_sample_game)
    endforeach()
    # The window's case needs an X display of its own; without xvfb-run it is skipped.
    set_tests_properties(app.executable.vulkan_window PROPERTIES SKIP_RETURN_CODE 77)
    engine_runs_programs(test_app engine MakeE2EData SoundCaptureMeasure)
    target_compile_definitions(test_app PRIVATE ENGINE_EXECUTABLE_PATH="$<TARGET_FILE:engine>")
  endif()
endif()

# The scene's GPU light clustering runs the sample game's shader pack, which MakeE2EData writes.
if(TARGET test_scenevulkan AND NOT ENGINE_TSAN)
  engine_runs_programs(test_scenevulkan MakeE2EData)
  target_compile_definitions(test_scenevulkan PRIVATE ENGINE_MAKE_E2E_DATA="$<TARGET_FILE:MakeE2EData>")
endif()

# The animation tests read back the sample animation that MakeE2EData writes.
if(TARGET test_animation AND NOT ENGINE_TSAN)
  engine_runs_programs(test_animation MakeE2EData)
  target_compile_definitions(test_animation PRIVATE ENGINE_MAKE_E2E_DATA="$<TARGET_FILE:MakeE2EData>")
endif()

# The semaphore, the lock and the job scheduler wait without spinning when the process has one processor:
# their cases run again pinned to a single one.
foreach(entry "platform|*OsSemaphore*" "core|JobScheduler*:JobCounter*:CriticalSection*:ScopedLock*:Sync*")
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 subsystem)
  list(GET entry 1 filter)
  if(TARGET test_${subsystem})
    add_test(NAME ${subsystem}.one_processor
      COMMAND sh ${CMAKE_SOURCE_DIR}/Tests/support/one-processor.sh $<TARGET_FILE:test_${subsystem}> --gtest_filter=${filter})
    set_tests_properties(${subsystem}.one_processor PROPERTIES TIMEOUT ${ENGINE_TEST_TIMEOUT} LABELS threaded)
  endif()
endforeach()
