// The key-lit variant of the lit vertex colour: the interpolated vertex colour (COLOR0) times the
// sum of the first light of the frame's light table ("BufferLightEnvData_High", cb0, as
// lit_vertex_colour_ps.asm reads it) and the group's key light times its shadow term. The key light
// comes from "BufferLightEnv" (cb1): sLightEnvKeyColor (row 0.xyz) times
// sLightEnvKeyDiffuseIntensity (row 0.w); no angle term, as for the first light.
//
// The shadow term is 1 unless bit 31 of sLightEnvKeyShadowArrayIndices (row 36.y, read as bits)
// says the key light has shadows. Then the world position (TEXCOORD0, x, y, z, 1) goes through the
// first cascade whose three rows of sLightEnvKeyShadowMatrices (rows 6 + 3c to 8 + 3c, row vectors)
// put it inside (u, v and depth all within 0 to 1) and whose sLightEnvKeyShadowCascadeDistance
// (row 22, component c) is above 0; its (u, v) goes into the cascade's rectangle of the shadow
// cache by sLightEnvKeyShadowViewports (row 18 + c: (size, size, x, y) as fractions of the slice)
// and the slice is the 4-bit array index in bits 4c to 4c + 3 of row 36.y. The cache
// ("Sampler_sEVSMShadow1", t0 through s0, a texture array) holds the moments of the EVSM
// conversions (m1 = e^(5 (d - 1)), m2 = m1 x m1); the receiver's warped depth
// t = e^(5 (depth - 0.003 - 1)) (a small bias against the surface shadowing itself) is lit (1) when
// t <= m1, else the upper bound of the share that is lit: var / (var + (t - m1)^2), var =
// max(m2 - m1 x m1, 0.00001). A position outside every cascade is lit.
ps_5_0
.input  SV_Position0 v0.xyzw
.input  COLOR0       v1.xyzw
.input  TEXCOORD0    v2.xyzw
.output SV_Target0   o0.xyzw
dcl_constantbuffer cb0[257], immediateIndexed
dcl_constantbuffer cb1[38], immediateIndexed
dcl_sampler s0, mode_default
dcl_resource_texture2darray (float,float,float,float) t0
dcl_input_ps linear v1.xyzw
dcl_input_ps linear v2.xyz
dcl_output o0.xyzw
dcl_temps 8
// r0.xyz: the first light's colour (its packed bytes).
ushr r0.xyz, cb0[256].xxxx, l(0, 8, 16, 0)
and r0.xyz, r0.xyzx, l(255, 255, 255, 0)
utof r0.xyz, r0.xyzx
mul r0.xyz, r0.xyzx, l(0.00392156886, 0.00392156886, 0.00392156886, 0.0)
// r1.x: the shadow term; r1.z: a cascade was found.
mov r1.x, l(1.0)
and r1.y, cb1[36].y, l(0x80000000)
if_nz r1.y
  mov r2.xyz, v2.xyzx
  mov r2.w, l(1.0)
  mov r1.z, l(0)
  // Cascade 0: matrix rows cb1[6] to cb1[8], viewport cb1[18], distance cb1[22].x.
  if_z r1.z
    dp4 r3.x, r2.xyzw, cb1[6].xyzw
    dp4 r3.y, r2.xyzw, cb1[7].xyzw
    dp4 r3.z, r2.xyzw, cb1[8].xyzw
    ge r4.xyz, r3.xyzx, l(0.0, 0.0, 0.0, 0.0)
    ge r5.xyz, l(1.0, 1.0, 1.0, 0.0), r3.xyzx
    and r4.xyz, r4.xyzx, r5.xyzx
    and r4.x, r4.x, r4.y
    and r4.x, r4.x, r4.z
    lt r4.y, l(0.0), cb1[22].x
    and r4.x, r4.x, r4.y
    if_nz r4.x
      mad r6.xy, r3.xyxx, cb1[18].xyxx, cb1[18].zwzz
      ushr r6.z, cb1[36].y, l(0)
      and r6.z, r6.z, l(15)
      utof r6.z, r6.z
      sample r7.xyzw, r6.xyzx, t0.xyzw, s0
      mov r1.z, l(-1)
    endif
  endif
  // Cascade 1: matrix rows cb1[9] to cb1[11], viewport cb1[19], distance cb1[22].y.
  if_z r1.z
    dp4 r3.x, r2.xyzw, cb1[9].xyzw
    dp4 r3.y, r2.xyzw, cb1[10].xyzw
    dp4 r3.z, r2.xyzw, cb1[11].xyzw
    ge r4.xyz, r3.xyzx, l(0.0, 0.0, 0.0, 0.0)
    ge r5.xyz, l(1.0, 1.0, 1.0, 0.0), r3.xyzx
    and r4.xyz, r4.xyzx, r5.xyzx
    and r4.x, r4.x, r4.y
    and r4.x, r4.x, r4.z
    lt r4.y, l(0.0), cb1[22].y
    and r4.x, r4.x, r4.y
    if_nz r4.x
      mad r6.xy, r3.xyxx, cb1[19].xyxx, cb1[19].zwzz
      ushr r6.z, cb1[36].y, l(4)
      and r6.z, r6.z, l(15)
      utof r6.z, r6.z
      sample r7.xyzw, r6.xyzx, t0.xyzw, s0
      mov r1.z, l(-1)
    endif
  endif
  // Cascade 2: matrix rows cb1[12] to cb1[14], viewport cb1[20], distance cb1[22].z.
  if_z r1.z
    dp4 r3.x, r2.xyzw, cb1[12].xyzw
    dp4 r3.y, r2.xyzw, cb1[13].xyzw
    dp4 r3.z, r2.xyzw, cb1[14].xyzw
    ge r4.xyz, r3.xyzx, l(0.0, 0.0, 0.0, 0.0)
    ge r5.xyz, l(1.0, 1.0, 1.0, 0.0), r3.xyzx
    and r4.xyz, r4.xyzx, r5.xyzx
    and r4.x, r4.x, r4.y
    and r4.x, r4.x, r4.z
    lt r4.y, l(0.0), cb1[22].z
    and r4.x, r4.x, r4.y
    if_nz r4.x
      mad r6.xy, r3.xyxx, cb1[20].xyxx, cb1[20].zwzz
      ushr r6.z, cb1[36].y, l(8)
      and r6.z, r6.z, l(15)
      utof r6.z, r6.z
      sample r7.xyzw, r6.xyzx, t0.xyzw, s0
      mov r1.z, l(-1)
    endif
  endif
  // Cascade 3: matrix rows cb1[15] to cb1[17], viewport cb1[21], distance cb1[22].w.
  if_z r1.z
    dp4 r3.x, r2.xyzw, cb1[15].xyzw
    dp4 r3.y, r2.xyzw, cb1[16].xyzw
    dp4 r3.z, r2.xyzw, cb1[17].xyzw
    ge r4.xyz, r3.xyzx, l(0.0, 0.0, 0.0, 0.0)
    ge r5.xyz, l(1.0, 1.0, 1.0, 0.0), r3.xyzx
    and r4.xyz, r4.xyzx, r5.xyzx
    and r4.x, r4.x, r4.y
    and r4.x, r4.x, r4.z
    lt r4.y, l(0.0), cb1[22].w
    and r4.x, r4.x, r4.y
    if_nz r4.x
      mad r6.xy, r3.xyxx, cb1[21].xyxx, cb1[21].zwzz
      ushr r6.z, cb1[36].y, l(12)
      and r6.z, r6.z, l(15)
      utof r6.z, r6.z
      sample r7.xyzw, r6.xyzx, t0.xyzw, s0
      mov r1.z, l(-1)
    endif
  endif
  if_nz r1.z
    add r5.x, r3.z, l(-1.003)
    mul r5.x, r5.x, l(7.2134752)
    exp r5.x, r5.x
    mul r5.y, r7.x, r7.x
    add r5.y, r7.y, -r5.y
    max r5.y, r5.y, l(0.00001)
    add r5.z, r5.x, -r7.x
    mul r5.w, r5.z, r5.z
    add r5.w, r5.w, r5.y
    div r5.w, r5.y, r5.w
    lt r5.z, l(0.0), r5.z
    movc r1.x, r5.z, r5.w, l(1.0)
  endif
endif
// The key light's colour times its intensity, times the shadow term, added to the first light.
mul r1.yzw, cb1[0].xxyz, cb1[0].wwww
mad r0.xyz, r1.yzwy, r1.xxxx, r0.xyzx
mov r0.w, l(1.0)
mul o0.xyzw, v1.xyzw, r0.xyzw
ret
