# Checks the rules between the sub-folders of a layer's library, which its include root cannot
# enforce (every folder of one library sees the others): run as a test,
# `cmake -DSOURCE_ROOT=<tree> -P CheckFolderIncludes.cmake`.
#
# One row per folder: folder_rule(<folder> CHECKS <prefix>... ALLOWS <prefix>...). Each quoted
# include of a file directly in <folder> (its sub-folders have rows of their own) that starts with a
# CHECKS prefix ("" checks every quoted include) must start with an ALLOWS prefix. A prefix ending
# in "/*" names only the files directly in that folder ("scene/*" is scene/Scene.h, not
# scene/agent/Agent.h). Paths are relative to Engine/GameEngine/.
cmake_minimum_required(VERSION 3.25)
set(engine ${SOURCE_ROOT}/Engine/GameEngine)

set(rule_folders "")
function(folder_rule folder)
  cmake_parse_arguments(RULE "" "" "CHECKS;ALLOWS" ${ARGN})
  if(NOT RULE_CHECKS)
    set(RULE_CHECKS "<all>")
  endif()
  set(checks_${folder} "${RULE_CHECKS}" PARENT_SCOPE)
  set(allows_${folder} "${RULE_ALLOWS}" PARENT_SCOPE)
  set(rule_folders ${rule_folders} ${folder} PARENT_SCOPE)
endfunction()

# ---- core: one library, ordered by kind ----------------------------------------------------------
# math/ and hashing/ include nothing of the engine but themselves; memory/, thread/ and text/ only
# each other, hashing/ and the os layer; geometry/ only math/ and memory/. None of these six
# includes containers or meta. Every folder may include core/Assert.h, the debug-only assertion,
# which only declares its failure handler (diag/ reports the failure). object/, jobs/ and diag/ may
# include any of core (and meta/MetaFwd.h, which the core library's include root provides).
set(core_memory_family core/memory/ core/thread/ core/text/ core/hashing/ os/ core/Assert.h)
folder_rule(core/math ALLOWS core/math/ core/Assert.h)
folder_rule(core/hashing ALLOWS core/hashing/ core/Assert.h)
folder_rule(core/memory ALLOWS ${core_memory_family})
folder_rule(core/thread ALLOWS ${core_memory_family})
folder_rule(core/text ALLOWS ${core_memory_family})
folder_rule(core/geometry ALLOWS core/geometry/ core/math/ core/memory/ core/Assert.h)

# ---- scene: the Scene class, its opening and stored form at the root; the rest by kind ----------
# Agents and nodes need only the scene itself; cameras see agents and the render records they fill,
# which in turn see cameras; selection and picking see agents and cameras; triggers and logic rules
# see agents and what can be selected. Only the script functions (and the layer's start-up, which
# contributes their category) include scene/functions/: they may use everything of the layer.
set(scene_root_kinds scene/* scene/agent/ scene/camera/ scene/render/ scene/select/ scene/logic/)
folder_rule(scene CHECKS scene/ ALLOWS ${scene_root_kinds})
folder_rule(scene/agent CHECKS scene/ ALLOWS scene/* scene/agent/)
folder_rule(scene/camera CHECKS scene/ ALLOWS scene/* scene/camera/ scene/agent/ scene/render/)
folder_rule(scene/render CHECKS scene/ ALLOWS scene/* scene/render/ scene/camera/)
folder_rule(scene/select CHECKS scene/ ALLOWS scene/* scene/select/ scene/agent/ scene/camera/)
folder_rule(scene/logic CHECKS scene/ ALLOWS scene/* scene/logic/ scene/agent/ scene/select/)
folder_rule(scene/functions CHECKS scene/ ALLOWS scene/)

# ---- script: the host, the Lua bindings, the JSON writer and the script functions ---------------
# The host (state, threads, boot, loader, objects, errors, manager) and the Lua bindings and value
# conversion use each other and the registration at the root, never a script-function unit nor the
# JSON writer; the JSON writer uses the host and the bindings; the script functions may use
# everything of the layer. The root (start-up, host slots, the function list and its registration)
# names the host and the built units.
folder_rule(script CHECKS script/ ALLOWS script/* script/host/ script/functions/)
folder_rule(script/host CHECKS script/ ALLOWS script/* script/host/ script/lua/)
folder_rule(script/lua CHECKS script/ ALLOWS script/* script/lua/ script/host/)
folder_rule(script/json CHECKS script/ ALLOWS script/json/ script/lua/ script/host/)
folder_rule(script/functions CHECKS script/ ALLOWS script/)

# Known exceptions, each with its reason.
#   A heap fallback of a scratch buffer sets the console's level so that the caller's next line
#   is classed as a warning.
#   The frame timer measures frames on the engine clock, which tests and unattended runs drive.
#   The scene layer's start-up contributes the scene script functions' category.
set(exceptions
  "core/memory/TempBuffer.cpp:core/diag/ConsoleBase.h"
  "core/thread/FrameTimer.cpp:core/diag/EngineClock.h"
  "scene/SceneStartUp.h:scene/functions/SceneScriptFunctions.h")

# Whether the include target starts with the prefix ("<folder>/*": lies directly in the folder).
function(include_matches target prefix out)
  set(${out} FALSE PARENT_SCOPE)
  if(prefix STREQUAL "<all>")
    set(${out} TRUE PARENT_SCOPE)
  elseif(prefix MATCHES "^(.*/)\\*$")
    set(folder ${CMAKE_MATCH_1})
    string(FIND "${target}" "${folder}" at)
    if(at EQUAL 0)
      string(LENGTH "${folder}" length)
      string(SUBSTRING "${target}" ${length} -1 rest)
      if(NOT rest MATCHES "/")
        set(${out} TRUE PARENT_SCOPE)
      endif()
    endif()
  else()
    string(FIND "${target}" "${prefix}" at)
    if(at EQUAL 0)
      set(${out} TRUE PARENT_SCOPE)
    endif()
  endif()
endfunction()

function(include_matches_any target prefixes out)
  set(${out} FALSE PARENT_SCOPE)
  foreach(prefix ${prefixes})
    include_matches("${target}" "${prefix}" hit)
    if(hit)
      set(${out} TRUE PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

set(failures "")
foreach(folder ${rule_folders})
  file(GLOB files ${engine}/${folder}/*.h ${engine}/${folder}/*.cpp ${engine}/${folder}/*.inl)
  if(NOT files)
    string(APPEND failures "  ${folder}/ has a rule but no files\n")
  endif()
  foreach(path ${files})
    file(STRINGS ${path} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    file(RELATIVE_PATH rel ${engine} ${path})
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" target "${line}")
      include_matches_any("${target}" "${checks_${folder}}" checked)
      if(NOT checked OR "${rel}:${target}" IN_LIST exceptions)
        continue()
      endif()
      include_matches_any("${target}" "${allows_${folder}}" ok)
      if(NOT ok)
        string(APPEND failures "  ${rel} includes ${target}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "sub-folders include what their rules forbid:\n${failures}")
endif()
message(STATUS "sub-folder includes follow their rules")
