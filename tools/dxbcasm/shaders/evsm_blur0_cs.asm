// The sample game's EVSM conversion without blur ("CS_EnvLightMakeEVSM_Blur0").
// Each texel of the shadow map ("Sampler_sPostInput0", t0, depth in its first channel: the static
// map where there are both) becomes its moments in the output ("Sampler_sPostOutput0", u0, a 2D target).
//
// The moments of a depth d (0 to 1) are those of its positive exponential warp with exponent 5,
// kept within 0 to 1 so that any target format holds them: m1 = 2^(7.2134752 x (d - 1)) (that is
// e^(5 (d - 1))) and m2 = m1 x m1, written as (m1, m2, 0, 0). Eight by eight threads a group, a
// thread per texel of the R x R region (R: sShadowMapResolution, row 37.x of "BufferShadow", cb0, an integer);
// threads past the region write nothing. The region's texel origin in the shadow map is
// sShadowTextureMatrix0.xy (row 32.xy). The region's texel origin in the output is sShadowViewport.xy
// (row 27.xy).
// Reads clamp to the region's edges.
cs_5_0
dcl_globalFlags refactoringAllowed
dcl_constantbuffer cb0[38], immediateIndexed
dcl_resource_texture2d (float,float,float,float) t0
dcl_uav_typed_texture2d (float,float,float,float) u0
dcl_input vThreadID.xy
dcl_temps 5
dcl_thread_group 8, 8, 1
// r0.xy: the thread's texel in the region; past it, nothing.
mov r1.x, cb0[37].x
uge r1.yz, vThreadID.xxyx, r1.xxxx
or r1.y, r1.y, r1.z
if_nz r1.y
  ret
endif
mov r0.xy, vThreadID.xyxx
iadd r1.x, r1.x, l(-1)
ftoi r2.xy, cb0[32].xyxx
iadd r2.xy, r2.xyxx, r0.xyxx
mov r2.zw, l(0, 0, 0, 0)
ld r3.xyzw, r2.xyzw, t0.xyzw
add r4.x, r3.x, l(-1.0)
mul r4.x, r4.x, l(7.2134752)
exp r4.x, r4.x
mul r4.y, r4.x, r4.x
mov r4.zw, l(0, 0, 0, 0)
// The output texel.
ftoi r2.xy, cb0[27].xyxx
iadd r2.xy, r2.xyxx, r0.xyxx
store_uav_typed u0.xyzw, r2.xyxx, r4.xyzw
ret
