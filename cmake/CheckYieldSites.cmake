# Holds every engine source to one rule of script yields: a yield leaves its C function by a long
# jump, so it runs only inside RunScriptWaitStep (script/host/ScriptYield.cpp), whose callers keep
# every object with a destructor inside the wait step. Run as a test:
# `cmake -DSOURCE_ROOT=<tree> -P CheckYieldSites.cmake`.
cmake_minimum_required(VERSION 3.25)
set(engine ${SOURCE_ROOT}/Engine/GameEngine)
set(allowed ${engine}/script/host/ScriptYield.cpp)

file(GLOB_RECURSE sources ${engine}/*.cpp ${engine}/*.h ${engine}/*.inl)
set(offenders "")
foreach(source IN LISTS sources)
  if(source STREQUAL allowed)
    continue()
  endif()
  file(STRINGS ${source} lines REGEX "lua_yieldk?[ \t]*\\(")
  if(lines)
    file(RELATIVE_PATH relative ${engine} ${source})
    list(APPEND offenders "${relative}")
  endif()
endforeach()
if(offenders)
  list(JOIN offenders "\n  " listed)
  message(FATAL_ERROR "these files yield a script thread outside RunScriptWaitStep:\n  ${listed}")
endif()
