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
# matches nothing; a new function is merely left among the rest of the code. The gathered code is
# bounded by engine_first_run_text_begin and _end, which the executable maps for reading in one call
# before its other constructors run: a start reaches most of its windows anyway, a fault trap each.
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
  file(CONFIGURE OUTPUT ${script} CONTENT "SECTIONS\n{\n  .text.first_run :\n  {\n    engine_first_run_text_begin = .;\n    *(\n${patterns}    )\n    engine_first_run_text_end = .;\n  }\n}\nINSERT BEFORE .text;\n" @ONLY)
  target_link_options(${target} PRIVATE -Wl,-T,${script})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})

  # The zero-filled statics that type registration fills, gathered the same way at the head of
  # .bss (.bss.first_run). Each description getter keeps its description and lock word in static
  # locals of its own, and each describer its member and operation records: start-up registration
  # fills some nine hundred of them, which the linker otherwise scatters among 2,500 descriptions and
  # every other global, first-touching a page for nearly every type it registers. A static local of
  # a function _Z<name> is _ZZ<name>E..., its guard _ZGVZ<name>E..., each in a section of its own
  # when it belongs to a template (.bss.<symbol>); an inlined getter leaves no name of its own in the
  # list, so its type is read from the describer or start-up row that named it. Storage that asks
  # for this region by name (section ".bss.first_run.<what>") comes too. The region is bounded by
  # engine_first_run_bss_begin and _end, which registration populates in one call
  # (meta/DescriptionStorage.h).
  set(data_script ${CMAKE_BINARY_DIR}/EngineStartupData.ld)
  set(data_patterns)
  set(getter "GetMetaClassDescriptionI")
  set(getter_end "EP20MetaClassDescriptionvE*")
  foreach(name ${names})
    if(name MATCHES "^_Z([^.]*(GetMetaClassDescription|Describe|Register)[^.]*)$")
      string(APPEND data_patterns "      .bss._ZZ${CMAKE_MATCH_1}E* .bss._ZGVZ${CMAKE_MATCH_1}E*\n")
    endif()
    if(name MATCHES "^_ZN17MetaTypeDescriberI(.*)E8DescribeEP20MetaClassDescription$")
      string(APPEND data_patterns "      .bss._ZZ23${getter}${CMAKE_MATCH_1}${getter_end}\n")
    elseif(name MATCHES "^_Z16DescribeMetaTypeI(.*)Evv$")
      string(APPEND data_patterns "      .bss._ZZ23${getter}${CMAKE_MATCH_1}${getter_end}\n")
    endif()
  endforeach()
  # The inline helpers that describe every container, enum wrapper and animated value type.
  foreach(helper ZN10MetaDetail24ContainerInterfaceOffset ZN10MetaDetail21DescribeContainerBase
                 Z26RegisterContainerSerialize Z19DescribeEnumWrapper ZN28AnimatedValueDescriberDetail)
    string(APPEND data_patterns "      .bss._Z${helper}* .bss._ZGV${helper}*\n")
  endforeach()
  file(CONFIGURE OUTPUT ${data_script}
       CONTENT "SECTIONS\n{\n  .bss.first_run (NOLOAD) :\n  {\n    engine_first_run_bss_begin = .;\n    *(.bss.first_run.*)\n    *(\n${data_patterns}    )\n    engine_first_run_bss_end = .;\n  }\n}\nINSERT BEFORE .bss;\n" @ONLY)
  target_link_options(${target} PRIVATE -Wl,-T,${data_script})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${data_script})

  # Then the other small zero-filled statics that start-up code names (cmake/EngineStartupData.txt,
  # listed by scripts/startup-data.sh): the static constructors alone write some four hundred, one
  # or two on each of some fifty pages of .bss before main; gathered, they fill a few pages, and the
  # first shares the last populated page of the region above. Each static sits in a section of its
  # own in the builds that order their code (-fdata-sections), .bss.<name>. A static that the rules
  # of the region above match as well stays there: the first matching rule places a section. The
  # region is bounded by engine_first_touch_bss_begin and _end, which the executable populates in
  # one call before the static constructors run (Engine/Main/main.cpp).
  set(touch_list ${CMAKE_SOURCE_DIR}/cmake/EngineStartupData.txt)
  set(touch_script ${CMAKE_BINARY_DIR}/EngineStartupTouched.ld)
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${touch_list})
  file(STRINGS ${touch_list} touched)
  set(touch_patterns)
  foreach(name ${touched})
    string(APPEND touch_patterns "      .bss.${name}\n")
  endforeach()
  file(CONFIGURE OUTPUT ${touch_script}
       CONTENT "SECTIONS\n{\n  .bss.first_touch (NOLOAD) :\n  {\n    engine_first_touch_bss_begin = .;\n    *(\n${touch_patterns}    )\n    engine_first_touch_bss_end = .;\n  }\n}\nINSERT BEFORE .bss;\n" @ONLY)
  target_link_options(${target} PRIVATE -Wl,-T,${touch_script})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${touch_script})
endfunction()
