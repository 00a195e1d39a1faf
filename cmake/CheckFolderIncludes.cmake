# Checks the rules between the sub-folders of core/ (the layer libraries cannot see them, since core
# is one library): run as a test, `cmake -DSOURCE_ROOT=<tree> -P CheckCoreIncludes.cmake`.
#
#   math/, hashing/                 include nothing of the engine but themselves
#   memory/, thread/, text/         only each other, hashing/ and the os layer
#   geometry/                       only math/, memory/ and itself
# None of these six includes containers or meta. Every folder may include core/Assert.h, the
# debug-only assertion, which only declares its failure handler (diag/ reports the failure). object/, jobs/ and diag/ may include any of core
# (and meta/MetaFwd.h, which the core library's include root provides).
cmake_minimum_required(VERSION 3.25)
set(core ${SOURCE_ROOT}/Engine/GameEngine/core)

set(allowed_math "core/math/")
set(allowed_hashing "core/hashing/")
set(allowed_memory "core/memory/;core/thread/;core/text/;core/hashing/;os/")
set(allowed_thread ${allowed_memory})
set(allowed_text ${allowed_memory})
set(allowed_geometry "core/geometry/;core/math/;core/memory/")

# Known exceptions, each with its reason.
#   A heap fallback of a scratch buffer sets the console's level so that the caller's next line
#   is classed as a warning.
#   The frame timer measures frames on the engine clock, which tests and unattended runs drive.
set(exceptions "memory/TempBuffer.cpp:core/diag/ConsoleBase.h" "thread/FrameTimer.cpp:core/diag/EngineClock.h")

set(failures "")
foreach(folder math hashing memory thread text geometry)
  file(GLOB files ${core}/${folder}/*.h ${core}/${folder}/*.cpp)
  foreach(path ${files})
    file(STRINGS ${path} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    file(RELATIVE_PATH rel ${core} ${path})
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" target "${line}")
      set(ok FALSE)
      if(target STREQUAL "core/Assert.h")
        set(ok TRUE)
      endif()
      foreach(prefix ${allowed_${folder}})
        string(FIND "${target}" "${prefix}" at)
        if(at EQUAL 0)
          set(ok TRUE)
        endif()
      endforeach()
      if(NOT ok AND NOT "${rel}:${target}" IN_LIST exceptions)
        string(APPEND failures "  core/${rel} includes ${target}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "core sub-folders include what their rules forbid:\n${failures}")
endif()
message(STATUS "core sub-folder includes follow their rules")
