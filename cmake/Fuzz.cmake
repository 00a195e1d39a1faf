# One libFuzzer target per file of Fuzz/ (configure with clang and -DENGINE_FUZZ=ON).
file(GLOB FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Fuzz/*.cpp)
# Formats the engine only reads take their seeds from the tests' builders ("support/...").
set(FUZZ_BUILDER_SOURCES_archive_table ${CMAKE_SOURCE_DIR}/Tests/support/ArchiveBuilder.cpp)
set(FUZZ_BUILDER_SOURCES_pose_blobs ${CMAKE_SOURCE_DIR}/Tests/support/PoseBlobBuilder.h)
foreach(source ${FUZZ_SOURCES})
  get_filename_component(name ${source} NAME_WE)
  add_executable(fuzz_${name} ${source} ${FUZZ_BUILDER_SOURCES_${name}})
  if(FUZZ_BUILDER_SOURCES_${name})
    target_include_directories(fuzz_${name} PRIVATE ${CMAKE_SOURCE_DIR}/Tests)
  endif()
  target_link_libraries(fuzz_${name} PRIVATE gameengine)
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined)
endforeach()
