// The sample game's clear of a view's indirect draw records ("CS_ClearIndirectDraw"): one thread per
// batch, one thread a group (the dispatch's thread count is the batch count, and nothing else tells
// the program where the records end), zeroes the batch's five-word record in "sBufferIndirectArgs"
// (u0, 32-bit unsigned elements) before the line generation adds its vertices into it.
cs_5_0
dcl_globalFlags refactoringAllowed
dcl_uav_typed_buffer (uint,uint,uint,uint) u0
dcl_input vThreadID.x
dcl_temps 1
dcl_thread_group 1, 1, 1
imul null, r0.x, vThreadID.x, l(5)
store_uav_typed u0.xyzw, r0.xxxx, l(0, 0, 0, 0)
iadd r0.x, r0.x, l(1)
store_uav_typed u0.xyzw, r0.xxxx, l(0, 0, 0, 0)
iadd r0.x, r0.x, l(1)
store_uav_typed u0.xyzw, r0.xxxx, l(0, 0, 0, 0)
iadd r0.x, r0.x, l(1)
store_uav_typed u0.xyzw, r0.xxxx, l(0, 0, 0, 0)
iadd r0.x, r0.x, l(1)
store_uav_typed u0.xyzw, r0.xxxx, l(0, 0, 0, 0)
ret
