# Checks cmake/CheckFolderIncludes.cmake itself: on a copy of Engine/GameEngine/ (folders made anew,
# files linked to the tree's), each case writes one file, runs the check and compares its verdict:
# `cmake -DSOURCE_ROOT=<tree> -DWORK_DIR=<scratch folder> -P CheckFolderIncludesTest.cmake`.
cmake_minimum_required(VERSION 3.25)
set(source_engine ${SOURCE_ROOT}/Engine/GameEngine)
set(copy_root ${WORK_DIR}/tree)
set(copy_engine ${copy_root}/Engine/GameEngine)
set(checker ${SOURCE_ROOT}/cmake/CheckFolderIncludes.cmake)

# One case per row: "<file>|<its text>|<verdict>", the file relative to Engine/GameEngine/ (replacing
# the tree's file of that name, if any); the verdict is "passes" or the line the check must print.
set(include_line "#include ")
set(cases
  # Each acting folder includes only the folders before it, sub-folders too.
  "animation/ProbeAgainstOrder.h|${include_line}\"skeleton/Skeleton.h\"|animation/ProbeAgainstOrder.h includes skeleton/Skeleton.h"
  "animation/compressed/ProbeAgainstOrder.cpp|${include_line}\"dialog/DialogKeys.h\"|animation/compressed/ProbeAgainstOrder.cpp includes dialog/DialogKeys.h"
  "skeleton/ProbeAgainstOrder.cpp|${include_line}\"chore/Chore.h\"|skeleton/ProbeAgainstOrder.cpp includes chore/Chore.h"
  "chore/functions/ProbeAgainstOrder.cpp|${include_line}\"language/LanguageRes.h\"|chore/functions/ProbeAgainstOrder.cpp includes language/LanguageRes.h"
  "language/ProbeAgainstOrder.cpp|${include_line}\"dlg/Dlg.h\"|language/ProbeAgainstOrder.cpp includes dlg/Dlg.h"
  "dlg/ProbeAgainstOrder.cpp|${include_line}\"dialog/DialogManager.h\"|dlg/ProbeAgainstOrder.cpp includes dialog/DialogManager.h"
  # The folders before, and the layers below, are free to include.
  "dlg/ProbeInOrder.cpp|${include_line}\"animation/Animation.h\"\n${include_line}\"language/LanguageRes.h\"\n${include_line}\"scene/Scene.h\"|passes"
  "dialog/ProbeInOrder.cpp|${include_line}\"dlg/Dlg.h\"|passes"
  # An exception allows its one header, not the file's every include against the order.
  "chore/StyleSlots.cpp|${include_line}\"dialog/DialogManager.h\"\n${include_line}\"dialog/DialogInstance.h\"|chore/StyleSlots.cpp includes dialog/DialogInstance.h"
  # An exception whose include has gone fails the check.
  "language/Note.h|#pragma once|exception language/Note.h:dlg/DlgObjIDOwner.h matches no include")

function(copy_engine_tree)
  file(REMOVE_RECURSE ${copy_root})
  file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${source_engine} ${source_engine}/*)
  foreach(entry ${entries})
    if(IS_DIRECTORY ${source_engine}/${entry})
      file(MAKE_DIRECTORY ${copy_engine}/${entry})
    endif()
  endforeach()
  foreach(entry ${entries})
    if(NOT IS_DIRECTORY ${source_engine}/${entry})
      file(CREATE_LINK ${source_engine}/${entry} ${copy_engine}/${entry} SYMBOLIC)
    endif()
  endforeach()
endfunction()

# The check's verdict on the copy as it stands: "passes", or its whole output.
function(run_check out)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_ROOT=${copy_root} -P ${checker}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(result EQUAL 0)
    set(${out} "passes" PARENT_SCOPE)
  else()
    set(${out} "${output}" PARENT_SCOPE)
  endif()
endfunction()

copy_engine_tree()
set(failures "")
run_check(verdict)
if(NOT verdict STREQUAL "passes")
  string(APPEND failures "  the unchanged copy does not pass:\n${verdict}\n")
endif()
foreach(case ${cases})
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 file)
  list(GET fields 1 text)
  list(GET fields 2 expected)
  set(path ${copy_engine}/${file})
  set(original "")
  if(IS_SYMLINK ${path})
    file(READ_SYMLINK ${path} original)
  endif()
  file(REMOVE ${path})
  file(WRITE ${path} "${text}\n")
  run_check(verdict)
  if(expected STREQUAL "passes")
    if(NOT verdict STREQUAL "passes")
      string(APPEND failures "  ${file}: expected to pass, refused:\n${verdict}\n")
    endif()
  elseif(verdict STREQUAL "passes")
    string(APPEND failures "  ${file}: expected the refusal \"${expected}\", passed\n")
  else()
    string(FIND "${verdict}" "${expected}" at)
    if(at LESS 0)
      string(APPEND failures "  ${file}: expected the refusal \"${expected}\", got:\n${verdict}\n")
    endif()
  endif()
  file(REMOVE ${path})
  if(original)
    file(CREATE_LINK ${original} ${path} SYMBOLIC)
  endif()
endforeach()
file(REMOVE_RECURSE ${copy_root})

if(failures)
  message(FATAL_ERROR "the folder rule check gave wrong verdicts:\n${failures}")
endif()
message(STATUS "the folder rule check refuses and allows as it should")
