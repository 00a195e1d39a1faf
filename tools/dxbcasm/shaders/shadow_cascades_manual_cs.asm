// The sample game's key-light cascades from the shadow range ("CS_ShadowCascades_Manual"): one thread a group, one group per cascade (the
// dispatch's group count is the cascade count C). Cascade i = vThreadID.x splits the shadow range of
// the whole-range shadow camera by the practical split rule of t = i x 0.25 (a fixed quarter step):
// split(t) = lambda x near x (far / near)^t + (1 - lambda) x (near + (far - near) x t); cascade i
// starts at near (i = 0) or at split(i x 0.25), and ends at split((i + 1) x 0.25) x 1.005, the
// last one at far. The range is BufferShadow's minimum and maximum depth.
//
// "BufferShadow" (cb0): sShadowViewMatrix (rows 23 to 26, the shadow camera's view, row vectors,
// looking down -z), sShadowSceneMin and sShadowSceneMax (rows 34.xyz and 35.xyz),
// sShadowCascadeSplitLambda (row 34.w), sShadowCascadeCount (row 35.w), sShadowMinDepth and
// sShadowMaxDepth (row 36.xy) and sShadowMapResolution (row 37.x, the edge R of one cascade's map, an integer).
// The whole-range projection is fitted here: the scene box's eight corners in the shadow view give
// the x and y ranges (to -1 .. 1) and the depth range (0 at the corner nearest the light, 1 at the
// farthest), so world-to-clip = (x, y, z, 1) x (view x fit), whose four rows every cascade keeps.
//
// "sBufferShadowCascades" (u1, elements of six 32-bit words, C x 13 + 1 of them): element 0, written
// by cascade 0: (C, lambda, near, far, R, 0). Cascade i's 13 elements from 1 + 13 x i: its range and
// viewport in the "Dynamic ShadowMap" target (start, end, i x R, 0, R, R), then the four rows of its
// world-to-clip matrix (each row's four floats and two zeros: every cascade of the sample keeps the
// whole-range fit, so a caster drawn with it lands in every cascade alike), then eight zero
// elements.
// "sBufferIndirectArgs" (u0, elements of twenty 32-bit words, C x 24 of them): element 24 x i holds
// cascade i's viewport as floats (i x R, 0, R, R, 0, 1) and zeros; its other 23 elements are zero.
cs_5_0
dcl_globalFlags refactoringAllowed
dcl_constantbuffer cb0[38], immediateIndexed
dcl_uav_structured u0, 80
dcl_uav_structured u1, 24
dcl_input vThreadID.x
dcl_temps 13
dcl_thread_group 1, 1, 1
// r12.x: R as a float.
utof r12.x, cb0[37].x
// The fit: r8.xyz the lowest and r9.xyz the highest of the scene box's corners in the shadow view
// (corner k takes x from the maximum when bit 0 of k is set, y with bit 1, z with bit 2).
mov r8.xyz, l(3.0e38, 3.0e38, 3.0e38, 0.0)
mov r9.xyz, l(-3.0e38, -3.0e38, -3.0e38, 0.0)
mov r10.w, l(0)
loop
  uge r10.x, r10.w, l(8)
  breakc_nz r10.x
  and r10.xyz, r10.wwww, l(1, 2, 4, 0)
  movc r11.xyz, r10.xyzx, cb0[35].xyzx, cb0[34].xyzx
  mul r10.xyz, r11.yyyy, cb0[24].xyzx
  mad r10.xyz, r11.xxxx, cb0[23].xyzx, r10.xyzx
  mad r10.xyz, r11.zzzz, cb0[25].xyzx, r10.xyzx
  add r10.xyz, r10.xyzx, cb0[26].xyzx
  min r8.xyz, r8.xyzx, r10.xyzx
  max r9.xyz, r9.xyzx, r10.xyzx
  iadd r10.w, r10.w, l(1)
endloop
// r10.xyz: the scales (2 / width, 2 / height, -1 / depth); r11.xyz: the offsets
// (-lo.x x sx - 1, -lo.y x sy - 1, hi.z / depth).
add r11.xyz, r9.xyzx, -r8.xyzx
max r11.xyz, r11.xyzx, l(0.000001, 0.000001, 0.000001, 0.0)
div r10.xyz, l(2.0, 2.0, -1.0, 0.0), r11.xyzx
div r11.z, r9.z, r11.z
mul r11.xy, r8.xyxx, r10.xyxx
add r11.xy, -r11.xyxx, l(-1.0, -1.0, 0.0, 0.0)
mov r0.xy, cb0[36].xyxx
// r0.x near, r0.y far (above near by 0.0001 at least), r0.z lambda, r0.w the cascade count.
max r0.x, r0.x, l(0.0001)
add r1.x, r0.x, l(0.0001)
max r0.y, r0.y, r1.x
mov r0.z, cb0[34].w
mov r0.w, cb0[35].w
// r1.x = log2(far / near); r1.y = far - near; r2.x = i, r2.y = i + 1 as floats.
div r1.x, r0.y, r0.x
log r1.x, r1.x
add r1.y, r0.y, -r0.x
utof r2.x, vThreadID.x
add r2.y, r2.x, l(1.0)
// r3.xy = split(i x 0.25), split((i + 1) x 0.25).
mul r3.xy, r2.xyxx, l(0.25, 0.25, 0.0, 0.0)
mul r4.xy, r3.xyxx, r1.xxxx
exp r4.xy, r4.xyxx
mul r4.xy, r4.xyxx, r0.xxxx
mul r4.xy, r4.xyxx, r0.zzzz
mad r5.xy, r3.xyxx, r1.yyyy, r0.xxxx
add r6.x, l(1.0), -r0.z
mad r3.xy, r5.xyxx, r6.xxxx, r4.xyxx
// The start: near for cascade 0. The end: far for the last cascade, else the next split x 1.005.
ieq r6.y, vThreadID.x, l(0)
movc r7.x, r6.y, r0.x, r3.x
mul r3.y, r3.y, l(1.005)
ge r6.z, r2.y, r0.w
movc r7.y, r6.z, r0.y, r3.y
// The viewport: (i x R, 0, R, R).
mul r7.z, r2.x, r12.x
mov r7.w, l(0.0)
// Cascade data: the range and viewport element, then the matrix rows, then eight zero elements.
imul null, r1.z, vThreadID.x, l(13)
iadd r1.z, r1.z, l(1)
store_structured u1.xyzw, r1.z, l(0), r7.xyzw
store_structured u1.xy, r1.z, l(16), r12.xxxx
iadd r1.w, r1.z, l(1)
mul r8.xyz, cb0[23].xyzx, r10.xyzx
mad r8.xyz, cb0[23].wwww, r11.xyzx, r8.xyzx
mov r8.w, cb0[23].w
store_structured u1.xyzw, r1.w, l(0), r8.xyzw
store_structured u1.xy, r1.w, l(16), l(0, 0, 0, 0)
iadd r1.w, r1.z, l(2)
mul r8.xyz, cb0[24].xyzx, r10.xyzx
mad r8.xyz, cb0[24].wwww, r11.xyzx, r8.xyzx
mov r8.w, cb0[24].w
store_structured u1.xyzw, r1.w, l(0), r8.xyzw
store_structured u1.xy, r1.w, l(16), l(0, 0, 0, 0)
iadd r1.w, r1.z, l(3)
mul r8.xyz, cb0[25].xyzx, r10.xyzx
mad r8.xyz, cb0[25].wwww, r11.xyzx, r8.xyzx
mov r8.w, cb0[25].w
store_structured u1.xyzw, r1.w, l(0), r8.xyzw
store_structured u1.xy, r1.w, l(16), l(0, 0, 0, 0)
iadd r1.w, r1.z, l(4)
mul r8.xyz, cb0[26].xyzx, r10.xyzx
mad r8.xyz, cb0[26].wwww, r11.xyzx, r8.xyzx
mov r8.w, cb0[26].w
store_structured u1.xyzw, r1.w, l(0), r8.xyzw
store_structured u1.xy, r1.w, l(16), l(0, 0, 0, 0)
mov r2.w, l(5)
loop
  uge r2.z, r2.w, l(13)
  breakc_nz r2.z
  iadd r1.w, r1.z, r2.w
  store_structured u1.xyzw, r1.w, l(0), l(0, 0, 0, 0)
  store_structured u1.xy, r1.w, l(16), l(0, 0, 0, 0)
  iadd r2.w, r2.w, l(1)
endloop
// Cascade 0 also writes element 0.
if_nz r6.y
  mov r5.x, r0.w
  mov r5.y, r0.z
  mov r5.zw, r0.xxxy
  store_structured u1.xyzw, l(0), l(0), r5.xyzw
  mov r5.x, r12.x
  mov r5.y, l(0.0)
  store_structured u1.xy, l(0), l(16), r5.xyxx
endif
// Draw arguments: the viewport in element 24 x i, everything else of the cascade's 24 zero.
imul null, r1.z, vThreadID.x, l(24)
mov r2.w, l(0)
loop
  uge r2.z, r2.w, l(24)
  breakc_nz r2.z
  iadd r1.w, r1.z, r2.w
  store_structured u0.xyzw, r1.w, l(0), l(0, 0, 0, 0)
  store_structured u0.xyzw, r1.w, l(16), l(0, 0, 0, 0)
  store_structured u0.xyzw, r1.w, l(32), l(0, 0, 0, 0)
  store_structured u0.xyzw, r1.w, l(48), l(0, 0, 0, 0)
  store_structured u0.xyzw, r1.w, l(64), l(0, 0, 0, 0)
  iadd r2.w, r2.w, l(1)
endloop
mov r5.x, r7.z
mov r5.y, l(0.0)
mov r5.zw, r12.xxxx
store_structured u0.xyzw, r1.z, l(0), r5.xyzw
store_structured u0.xy, r1.z, l(16), l(0.0, 1.0, 0.0, 0.0)
ret
