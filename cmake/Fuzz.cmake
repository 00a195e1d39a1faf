# One libFuzzer target per file of Fuzz/ (configure with clang and -DENGINE_FUZZ=ON).
file(GLOB FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Fuzz/*.cpp)
# Formats the engine only reads take their seeds from the tests' builders ("support/...").
set(FUZZ_BUILDER_SOURCES_archive_table ${CMAKE_SOURCE_DIR}/Tests/support/ArchiveBuilder.cpp)
set(FUZZ_BUILDER_SOURCES_pose_blobs ${CMAKE_SOURCE_DIR}/Tests/support/PoseBlobBuilder.h)
set(FUZZ_BUILDER_SOURCES_dlog_load ${CMAKE_SOURCE_DIR}/Tests/support/DlgAllKinds.h)
set(FUZZ_BUILDER_SOURCES_dlg_parts ${CMAKE_SOURCE_DIR}/Tests/support/DlgAllKinds.h)
set(FUZZ_BUILDER_SOURCES_dlg_run ${CMAKE_SOURCE_DIR}/Tests/support/DlgAllKinds.h)
set(FUZZ_BUILDER_SOURCES_dlg_state ${CMAKE_SOURCE_DIR}/Tests/support/E2EDialog.h)
set(FUZZ_BUILDER_SOURCES_dlg_script_args ${CMAKE_SOURCE_DIR}/Tests/support/E2EDialog.h)
set(FUZZ_BUILDER_SOURCES_dlg_read ${CMAKE_SOURCE_DIR}/Tests/support/E2ELegacyDialog.h)
set(FUZZ_BUILDER_SOURCES_legacy_dialog_run ${CMAKE_SOURCE_DIR}/Tests/support/E2ELegacyDialog.h)
set(FUZZ_BUILDER_SOURCES_folder_load ${CMAKE_SOURCE_DIR}/Tests/support/E2EDialog.h ${CMAKE_SOURCE_DIR}/Tests/support/E2ELegacyDialog.h)
set(FUZZ_BUILDER_SOURCES_channel_ops ${CMAKE_SOURCE_DIR}/Tests/support/ConsoleCapture.h)
set(FUZZ_BUILDER_SOURCES_sound_module_keys ${CMAKE_SOURCE_DIR}/Tests/support/ConsoleCapture.h)
set(FUZZ_BUILDER_SOURCES_music_scenes ${CMAKE_SOURCE_DIR}/Tests/support/ConsoleCapture.h)
set(FUZZ_BUILDER_SOURCES_particle_emitter_module ${CMAKE_SOURCE_DIR}/Tests/support/ConsoleCapture.h)
set(FUZZ_BUILDER_SOURCES_joint_keys ${CMAKE_SOURCE_DIR}/Tests/skeleton/SkeletonTestSupport.h)
# Light probe seeds and samples use the probe tests' hand-made meshes.
set(FUZZ_BUILDER_SOURCES_probe_read ${CMAKE_SOURCE_DIR}/Tests/scene/light/LightProbeTestMesh.h)
set(FUZZ_BUILDER_SOURCES_platform_shader ${CMAKE_SOURCE_DIR}/Tests/support/CompiledShaderWriter.h)
# The shader targets drive the recording device through its test control and take their seeds from
# the test shader writer, as the test programs do; the Vulkan device's call target draws with the
# test shaders behind the same recorder.
set(FUZZ_RECORDING_DEVICE_TARGETS dxbc_container platform_shader d3dtx_read shader_pack d3dmesh_read frame_graph_build debug_draw
  vk_device_calls mesh_setup)
# The assembler's text target takes its seeds from the text shaders beside it; the container target
# also assembles them and translates what passes the checks for the Vulkan device.
set(FUZZ_DXBCASM_TARGETS dxbcasm_text dxbc_container)
set(FUZZ_BUILDER_SOURCES_shader_pack ${CMAKE_SOURCE_DIR}/Tests/support/ShaderPackWriter.h)
set(FUZZ_BUILDER_SOURCES_http_headers ${CMAKE_SOURCE_DIR}/Tests/support/network/FakeHttpServer.cpp
  ${CMAKE_SOURCE_DIR}/Tests/support/network/LoopbackSockets.cpp)
# A target that reads only what one layer parses links that layer rather than the whole engine.
set(FUZZ_LAYER_http_headers engine_network)
set(FUZZ_BUILDER_SOURCES_http_documents ${CMAKE_SOURCE_DIR}/Tests/support/network/FakeWebServices.cpp
  ${CMAKE_SOURCE_DIR}/Tests/support/network/FakeHttpServer.cpp ${CMAKE_SOURCE_DIR}/Tests/support/network/LoopbackSockets.cpp)
set(FUZZ_LAYER_http_documents engine_network)
set(FUZZ_LAYER_auth_answer engine_network)
set(FUZZ_LAYER_network_records engine_network)
set(FUZZ_LAYER_voting_lines engine_network)
set(FUZZ_LAYER_voting_stream engine_network)
set(FUZZ_LAYER_voting_ballot engine_network)
set(FUZZ_LAYER_cloud_answer engine_network)
set(FUZZ_LAYER_cloud_manifest engine_network)
# The session target answers requests with the fake services' multi-document bodies.
set(FUZZ_BUILDER_SOURCES_cloud_session_ops ${CMAKE_SOURCE_DIR}/Tests/support/network/FakeWebServices.cpp
  ${CMAKE_SOURCE_DIR}/Tests/support/network/FakeHttpServer.cpp ${CMAKE_SOURCE_DIR}/Tests/support/network/LoopbackSockets.cpp)
set(FUZZ_LAYER_cloud_session_ops engine_network)
set(FUZZ_LAYER_syncfs_manifest engine_network)
# Voice data seeds are encoded by Speex through the tests' fixture.
set(FUZZ_BUILDER_SOURCES_voice_data ${CMAKE_SOURCE_DIR}/Tests/support/SpeexVoiceFixture.h)
set(FUZZ_LAYER_voice_data engine_sound)
# The post-effect values and immediate drawing need only the render layer.
set(FUZZ_LAYER_post_values engine_render)
set(FUZZ_LAYER_debug_draw engine_render)
# The overlay resources and the overlay manager need only the text layer.
set(FUZZ_LAYER_overlay_read engine_text)
set(FUZZ_LAYER_overlay_commands engine_text)
# The particle resources and the emitter module need only the particle layer.
set(FUZZ_LAYER_particle_resources engine_particles)
set(FUZZ_LAYER_particle_emitter_module engine_particles)
# The light clustering and light tables need only the scene layer.
set(FUZZ_LAYER_light_keys engine_scene)
# The shadow views and the shadow grid need only the scene layer as well.
set(FUZZ_LAYER_shadow_inputs engine_scene)
# The environment light keys need only the scene layer as well.
set(FUZZ_LAYER_env_light_keys engine_scene)
set(FUZZ_BUILDER_SOURCES_env_light_keys ${CMAKE_SOURCE_DIR}/Tests/support/ConsoleCapture.h)
# The particle modules need only the particle layer.
set(FUZZ_LAYER_particle_modules engine_particles)
set(FUZZ_BUILDER_SOURCES_particle_modules ${CMAKE_SOURCE_DIR}/Tests/support/ConsoleCapture.h)
set(FUZZ_BUILDER_SOURCES_mesh_keys ${CMAKE_SOURCE_DIR}/Tests/support/ConsoleCapture.h)
set(FUZZ_BUILDER_SOURCES_mesh_setup ${CMAKE_SOURCE_DIR}/Tests/support/ConsoleCapture.h)
# The Vulkan device's call target needs the device alone (and the streams its fuzz support names).
set(FUZZ_LAYER_vk_device_calls engine_streams vhvulkan)
# Fonts are read with the recording device under their pages, seeded with the tests' F10; the
# UTF-8 functions and the markup parser need only the text layer (the parser's fonts and images are
# the text tests').
list(APPEND FUZZ_RECORDING_DEVICE_TARGETS font_read)
set(FUZZ_BUILDER_SOURCES_font_read ${CMAKE_SOURCE_DIR}/Tests/support/F10Font.h)
set(FUZZ_LAYER_font_read engine_render)
set(FUZZ_LAYER_utf8_text engine_text)
set(FUZZ_BUILDER_SOURCES_text2_markup ${CMAKE_SOURCE_DIR}/Tests/text/TextTestSupport.h)
set(FUZZ_LAYER_text2_markup engine_text)
# The legacy text layout walks texts with the tests' F10 font.
set(FUZZ_BUILDER_SOURCES_legacy_text_layout ${CMAKE_SOURCE_DIR}/Tests/support/F10Font.h)
set(FUZZ_LAYER_legacy_text_layout engine_text)
foreach(source ${FUZZ_SOURCES})
  get_filename_component(name ${source} NAME_WE)
  add_executable(fuzz_${name} ${source} ${FUZZ_BUILDER_SOURCES_${name}})
  if(FUZZ_BUILDER_SOURCES_${name})
    target_include_directories(fuzz_${name} PRIVATE ${CMAKE_SOURCE_DIR}/Tests)
  endif()
  if(FUZZ_LAYER_${name})
    target_link_libraries(fuzz_${name} PRIVATE ${FUZZ_LAYER_${name}})
  else()
    target_link_libraries(fuzz_${name} PRIVATE gameengine)
  endif()
  if(name IN_LIST FUZZ_RECORDING_DEVICE_TARGETS)
    target_link_libraries(fuzz_${name} PRIVATE dxbcasm)
    target_compile_definitions(fuzz_${name} PRIVATE ENGINE_D3D11_RECORDING_CONTROL=1)
  endif()
  if(name IN_LIST FUZZ_DXBCASM_TARGETS)
    target_link_libraries(fuzz_${name} PRIVATE dxbcasm vhvulkanshaders)
    target_compile_definitions(fuzz_${name} PRIVATE ENGINE_FUZZ_DXBCASM_SHADERS="${CMAKE_SOURCE_DIR}/tools/dxbcasm/shaders"
      ENGINE_FUZZ_TRANSLATOR_REGRESSIONS="${CMAKE_SOURCE_DIR}/Tests/platform/vulkan/translator_regressions")
  endif()
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined)
endforeach()
