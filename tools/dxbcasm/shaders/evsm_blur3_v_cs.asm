// The sample game's vertical EVSM blur of radius 3 ("CS_EnvLightMakeEVSM_Blur3_V").
// Each texel of the output ("Sampler_sPostOutput0", u0, a 2D
// target) is the mean of the moments of the 7 texels of its
// column centred on it in the horizontal pass's temporary ("Sampler_sPostInput0", t0, moments in
// its first two channels, the region from its texel (0, 0)).
//
// The moments of a depth d (0 to 1) are those of its positive exponential warp with exponent 5,
// kept within 0 to 1 so that any target format holds them: m1 = 2^(7.2134752 x (d - 1)) (that is
// e^(5 (d - 1))) and m2 = m1 x m1, written as (m1, m2, 0, 0). Eight by eight threads a group, a
// thread per texel of the R x R region (R: sShadowMapResolution, row 37.x of "BufferShadow", cb0, an integer);
// threads past the region write nothing. The region's texel origin in the output is sShadowViewport.xy
// (row 27.xy).
// Reads clamp to the region's edges.
cs_5_0
dcl_globalFlags refactoringAllowed
dcl_constantbuffer cb0[38], immediateIndexed
dcl_resource_texture2d (float,float,float,float) t0
dcl_uav_typed_texture2d (float,float,float,float) u0
dcl_input vThreadID.xy
dcl_temps 6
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
// r4.xy: the sum of the moments; r5.x: the tap's offset from -3 to 3.
mov r4.xyzw, l(0.0, 0.0, 0.0, 0.0)
mov r5.x, l(-3)
mov r5.zw, l(0, 0, 0, 0)
loop
  ilt r5.y, l(3), r5.x
  breakc_nz r5.y
  mov r2.xy, r0.xyxx
  iadd r2.y, r2.y, r5.x
  imax r2.xy, r2.xyxx, l(0, 0, 0, 0)
  imin r2.xy, r2.xyxx, r1.xxxx
  iadd r2.xy, r2.xyxx, r5.zwzz
  mov r2.zw, l(0, 0, 0, 0)
  ld r3.xyzw, r2.xyzw, t0.xyzw
  add r4.xy, r4.xyxx, r3.xyxx
  iadd r5.x, r5.x, l(1)
endloop
mul r4.xy, r4.xyxx, l(0.14285714, 0.14285714, 0.0, 0.0)
// The output texel.
ftoi r2.xy, cb0[27].xyxx
iadd r2.xy, r2.xyxx, r0.xyxx
store_uav_typed u0.xyzw, r2.xyxx, r4.xyzw
ret
