# Checks the rules between the sub-folders of a layer's library, which its include root cannot
# enforce (every folder of one library sees the others): run as a test,
# `cmake -DSOURCE_ROOT=<tree> -P CheckFolderIncludes.cmake`.
#
# One row per folder: folder_rule(<folder> CHECKS <prefix>... ALLOWS <prefix>...). Each quoted
# include of a file directly in <folder> (its sub-folders have rows of their own) that starts with a
# CHECKS prefix ("" checks every quoted include) must start with an ALLOWS prefix. A prefix ending
# in "/*" names only the files directly in that folder ("scene/*" is scene/Scene.h, not
# scene/agent/Agent.h). Paths are relative to Engine/GameEngine/. An include listed as an exception
# ("<file>:<included header>", with its reason) passes; an exception that matches no include fails
# the check, so the list names only what is there. cmake/CheckFolderIncludesTest.cmake checks the
# check on a copy of the tree.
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
# math/ includes nothing of the engine but itself; hashing/ only itself and the os layer (which holds
# the one MD5, shared with the platform code below the engine); memory/, thread/ and text/ only
# each other, hashing/ and the os layer; geometry/ only math/ and memory/. None of these six
# includes containers or meta. Every folder may include core/Assert.h, the debug-only assertion,
# which only declares its failure handler (diag/ reports the failure). object/, jobs/ and diag/ may
# include any of core (and meta/MetaFwd.h, which the core library's include root provides).
set(core_memory_family core/memory/ core/thread/ core/text/ core/hashing/ os/ core/Assert.h)
folder_rule(core/math ALLOWS core/math/ core/Assert.h)
folder_rule(core/hashing ALLOWS core/hashing/ os/ core/Assert.h)
folder_rule(core/memory ALLOWS ${core_memory_family})
folder_rule(core/thread ALLOWS ${core_memory_family})
folder_rule(core/text ALLOWS ${core_memory_family})
folder_rule(core/geometry ALLOWS core/geometry/ core/math/ core/memory/ core/Assert.h)

# ---- scene: the Scene class, its opening and stored form at the root; the rest by kind ----------
# Agents and nodes need only the scene itself; cameras see agents and the render records they fill,
# which in turn see cameras, the agents they walk and the lights they light with; lights see agents,
# cameras and the render records; selection and picking see agents and cameras;
# triggers and logic rules see agents and what can be selected; the sound modules see agents. Only the script functions (and the
# layer's start-up, which contributes their category) include scene/functions/: they may use
# everything of the layer.
set(scene_root_kinds scene/* scene/agent/ scene/camera/ scene/render/ scene/light/ scene/select/ scene/logic/ scene/sound/)
folder_rule(scene CHECKS scene/ ALLOWS ${scene_root_kinds})
folder_rule(scene/agent CHECKS scene/ ALLOWS scene/* scene/agent/)
folder_rule(scene/camera CHECKS scene/ ALLOWS scene/* scene/camera/ scene/agent/ scene/render/)
folder_rule(scene/render CHECKS scene/ ALLOWS scene/* scene/render/ scene/agent/ scene/camera/ scene/light/)
folder_rule(scene/light CHECKS scene/ ALLOWS scene/* scene/light/ scene/agent/ scene/camera/ scene/render/)
folder_rule(scene/select CHECKS scene/ ALLOWS scene/* scene/select/ scene/agent/ scene/camera/)
folder_rule(scene/logic CHECKS scene/ ALLOWS scene/* scene/logic/ scene/agent/ scene/select/)
folder_rule(scene/sound CHECKS scene/ ALLOWS scene/* scene/sound/ scene/agent/)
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

# ---- acting: one library of six folders, in order -----------------------------------------------
# animation (animated values, mixers, poses), skeleton (the skeletons those poses drive, IK, look-at),
# chore (chores, acting, styles and idles), language (localised lines, their databases, subtitles,
# lip sync), dlg (the dialog data and its run time), dialog (the legacy dialogs). A folder (and each
# of its sub-folders) includes only itself and the folders before it; dialog/, the last, may
# include them all. The pairs that are mutual by nature are the listed exceptions below.
set(acting_folders animation/ skeleton/ chore/ language/ dlg/ dialog/)
folder_rule(animation CHECKS ${acting_folders} ALLOWS animation/)
folder_rule(animation/compressed CHECKS ${acting_folders} ALLOWS animation/)
folder_rule(skeleton CHECKS ${acting_folders} ALLOWS animation/ skeleton/)
folder_rule(chore CHECKS ${acting_folders} ALLOWS animation/ skeleton/ chore/)
folder_rule(chore/functions CHECKS ${acting_folders} ALLOWS animation/ skeleton/ chore/)
folder_rule(language CHECKS ${acting_folders} ALLOWS animation/ skeleton/ chore/ language/)
folder_rule(language/functions CHECKS ${acting_folders} ALLOWS animation/ skeleton/ chore/ language/)
folder_rule(dlg CHECKS ${acting_folders} ALLOWS animation/ skeleton/ chore/ language/ dlg/)

# Known exceptions, each with its reason.
#   A heap fallback of a scratch buffer sets the console's level so that the caller's next line
#   is classed as a warning.
#   The frame timer measures frames on the engine clock, which tests and unattended runs drive.
#   The scene layer's start-up contributes the scene script functions' category and the render
#   settings functions' row of category 30.
set(exceptions
  "core/memory/TempBuffer.cpp:core/diag/ConsoleBase.h"
  "core/thread/FrameTimer.cpp:core/diag/EngineClock.h"
  "scene/SceneStartUp.h:scene/functions/SceneScriptFunctions.h"
  "scene/SceneStartUp.h:scene/functions/RenderScriptFunctions.h")

# The acting library's pairs that include against its order, each with what makes the pair mutual.
#   A clip value is an animation or a chore, and keyframed values and handle mixers exist for
#   handles of chores, agent maps, dialogs, older lines and phoneme tables: the animated values name
#   those types, whose own data holds animated values. The animation layer also describes the chore
#   resource with the animation's at its start, so that the chore extension finds its type.
list(APPEND exceptions
  "animation/AnimOrChore.h:chore/Chore.h"
  "animation/KeyframedValueInstantiations.h:chore/Chore.h"
  "animation/AnimatedHandleKeyTypes.h:dlg/Dlg.h"
  "animation/AnimatedHandleKeyTypes.h:language/PhonemeTableFwd.h"
  "animation/HandleMixerRegistration.cpp:chore/AgentMap.h"
  "animation/HandleMixerRegistration.cpp:chore/Chore.h"
  "animation/HandleMixerRegistration.cpp:dlg/Dlg.h"
  "animation/HandleMixerRegistration.cpp:language/LanguageResource.h"
  "animation/HandleMixerRegistration.cpp:language/PhonemeTableFwd.h"
  "animation/AnimationLayerTypes.cpp:chore/Chore.h")
#   The animation manager hands an animation's values to the agent's skeleton instance and to its
#   style (style values), and takes them back when the controller stops.
list(APPEND exceptions
  "animation/AnimationManager.cpp:skeleton/SkeletonInstance.h"
  "animation/AnimationManager.cpp:chore/Style.h")
#   Look-at resources play inside chores and chores play look-at: the forced look-at constraint
#   finds its agent's instance in the playing chore, target names follow the playing chore's
#   remaps, the look-at keeps the chore instance and resource it attached to, and the animated
#   look-at plays its axis chores.
list(APPEND exceptions
  "skeleton/LookAtForcedConstraint.cpp:chore/ChoreAgentInst.h"
  "skeleton/LookAtForcedConstraint.cpp:chore/ChoreInst.h"
  "skeleton/Procedural_LookAt.cpp:chore/ChoreInst.h"
  "skeleton/Procedural_LookAtAttach.cpp:chore/AttachToControllerInfo.h"
  "skeleton/Procedural_LookAtAttach.cpp:chore/ChoreAgentInst.h"
  "skeleton/Procedural_LookAtAttach.cpp:chore/ChoreResource.h"
  "skeleton/Procedural_AnimatedLookAt_Value.cpp:chore/Chore.h"
  "skeleton/Procedural_AnimatedLookAt_Value.cpp:chore/ChoreAgent.h"
  "skeleton/Procedural_AnimatedLookAt_Value.cpp:chore/ChoreAgentInst.h"
  "skeleton/Procedural_AnimatedLookAt_Value.cpp:chore/ChoreInst.h"
  "skeleton/Procedural_AnimatedLookAt_Value.cpp:chore/ChoreResource.h")
#   Start order: the skeletons start after the chores, and the languages start within the chores'
#   rows, so those start-up headers join the tables of the folders after them.
list(APPEND exceptions
  "skeleton/SkeletonStartUp.h:chore/ChoreStartUp.h"
  "chore/ChoreStartUp.h:language/ActorAgentMapper.h"
  "chore/ChoreStartUp.h:language/LanguageDB.h"
  "chore/ChoreStartUp.h:language/LanguageDatabase.h"
  "chore/ChoreStartUp.h:language/LanguageLookupMap.h"
  "chore/ChoreStartUp.h:language/LanguageRes.h"
  "chore/ChoreStartUp.h:language/LanguageResource.h"
  "chore/ChoreStartUp.h:language/LanguageStartUp.h"
  "chore/ChoreStartUp.h:language/LipSyncModule.h"
  "chore/ChoreStartUp.h:language/Localization.h"
  "chore/ChoreStartUp.h:language/Note.h"
  "chore/ChoreStartUp.h:language/SubtitleStartUp.h")
#   A localised line is a chore resource that chores play: the chore and its resources treat line
#   resources apart (their voice), and the chore's resource player gives lines their lip-sync
#   buffers. Acting commands and style idles name actors, which the languages' actor mapper maps
#   to agents. A palette class status records the legacy dialog that was running when it was set.
list(APPEND exceptions
  "chore/Chore.cpp:language/LanguageRes.h"
  "chore/Chore.cpp:language/LanguageResource.h"
  "chore/ChoreResource.cpp:language/LanguageRes.h"
  "chore/ChoreResource.cpp:language/LanguageResource.h"
  "chore/SoundEventChorePlayer.cpp:language/LanguageRes.h"
  "chore/SoundEventChorePlayer.cpp:language/LipSync2.h"
  "chore/ActingCommandParser.cpp:language/ActorAgentMapper.h"
  "chore/functions/StyleIdleScriptFunctions.cpp:language/ActorAgentMapper.h"
  "chore/StyleSlots.cpp:dialog/DialogManager.h")
#   Dialogs play lines and lines know their dialog: a line's controller carries the id of the
#   dialog instance that plays it (from the dialog manager of either kind), a subtitle reads that
#   instance, lookup maps and the dialog module's defaults hold dialog handles, a note entry is a
#   dialog object with an id, and the localised texts ask whether the dialog system is on.
list(APPEND exceptions
  "language/LinePieces.cpp:dialog/DialogInstance.h"
  "language/LanguageResourceAttach.cpp:dialog/DialogManager.h"
  "language/LanguageResAttach.cpp:dlg/DlgManager.h"
  "language/Subtitle.cpp:dialog/DialogInstance.h"
  "language/Subtitle.cpp:dialog/DialogManager.h"
  "language/LanguageLookupMap.h:dlg/Dlg.h"
  "language/DialogModuleDefaults.cpp:dlg/Dlg.h"
  "language/Note.h:dlg/DlgObjIDOwner.h"
  "language/LocalizationRegistry.cpp:dlg/DlgSystem.h")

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
set(used_exceptions "")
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
      if(NOT checked)
        continue()
      endif()
      if("${rel}:${target}" IN_LIST exceptions)
        list(APPEND used_exceptions "${rel}:${target}")
        continue()
      endif()
      include_matches_any("${target}" "${allows_${folder}}" ok)
      if(NOT ok)
        string(APPEND failures "  ${rel} includes ${target}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

# An exception whose include has gone is taken off the list, so that it names only what is there.
foreach(exception ${exceptions})
  if(NOT exception IN_LIST used_exceptions)
    string(APPEND failures "  exception ${exception} matches no include: remove it from the list\n")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "sub-folders include what their rules forbid:\n${failures}")
endif()
message(STATUS "sub-folder includes follow their rules")
