// u0[i] = 3 i for every thread i: 64 threads a group, one 32-bit unsigned entry each
// (Dispatch(4, 1, 1) fills 256 entries of a buffer viewed as R32_UINT).
cs_5_0
dcl_globalFlags refactoringAllowed
dcl_uav_typed_buffer (uint,uint,uint,uint) u0
dcl_input vThreadID.x
dcl_temps 1
dcl_thread_group 64, 1, 1
imul null, r0.x, vThreadID.x, l(3)
store_uav_typed u0.xyzw, vThreadID.xxxx, r0.xxxx
ret
