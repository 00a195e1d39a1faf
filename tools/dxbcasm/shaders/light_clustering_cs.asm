// The sample game's light clustering: one thread group of one thread per cell of the light grid
// (tilesX x tilesY x 16 groups) writes the cell's light mask into u0, a 3D target of four 32-bit
// unsigned channels whose first two hold the 64 cluster slots. The sample clusters conservatively:
// every cell holds the bits of every valid light of the environment (the first 64 slots of
// sLightEnvValidLightMask, words 140 and 141 of "BufferLightEnv" in cb0), which holds every exact
// answer; the lighting then tests each light a cell names. The light table "BufferLightEnvData_High"
// is bound as cb1, as an exact clustering reads it; this one does not need it.
cs_5_0
dcl_globalFlags refactoringAllowed
dcl_constantbuffer cb0[36], immediateIndexed
dcl_constantbuffer cb1[768], dynamicIndexed
dcl_uav_typed_texture3d (uint,uint,uint,uint) u0
dcl_input vThreadID.xyz
dcl_temps 1
dcl_thread_group 1, 1, 1
mov r0.xy, cb0[35].xyxx
mov r0.zw, l(0, 0, 0, 0)
store_uav_typed u0.xyzw, vThreadID.xyzz, r0.xyzw
ret
