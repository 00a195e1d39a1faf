# engine_order_startup_code(<target>)
#
# Links the functions listed in cmake/EngineStartupOrder.txt (those a run of the sample game to its
# first frame executes, listed by scripts/startup-order.sh) together at the head of the target's code.
# The kernel maps an executable's code around each fault in 64 KB windows: start-up code spread over
# the whole text made nearly all of it resident and cost a fault in most windows. Gathered, the
# functions a start runs fill a few windows and the rest of the code stays on disk until called.
#
# Each function must sit in a section of its own for the linker to move it, so the optimised builds
# that order their code compile with -ffunction-sections (ENGINE_ORDER_STARTUP_CODE, set before the
# targets). The order is an INSERT script: GNU ld keeps its default script and places the listed
# sections in an output section of their own just before .text. A listed name that no longer exists
# matches nothing; a new function is merely left among the rest of the code.
function(engine_order_startup_code target)
  set(list ${CMAKE_SOURCE_DIR}/cmake/EngineStartupOrder.txt)
  set(script ${CMAKE_BINARY_DIR}/EngineStartupOrder.ld)
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list})
  file(STRINGS ${list} names)
  set(patterns)
  # The compiler puts a function in .text.<name>, or in .text.unlikely.<name> or .text.startup.<name>
  # when it judges the function cold or run once; the first of those also holds a function's cold
  # part (<name>.cold), which comes with the function.
  foreach(name ${names})
    if(NOT name MATCHES "\\.cold$")
      string(APPEND patterns "      .text.${name} .text.unlikely.${name} .text.startup.${name}\n")
    endif()
  endforeach()
  file(CONFIGURE OUTPUT ${script} CONTENT "SECTIONS\n{\n  .text.first_run :\n  {\n    *(\n${patterns}    )\n  }\n}\nINSERT BEFORE .text;\n" @ONLY)
  target_link_options(${target} PRIVATE -Wl,-T,${script})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
endfunction()
