// A shadow caster's vertices in a shadow view: POSITION0 (x, y, z) through the object block's world
// matrix (cb1: columns 0 to 2 of it as rows) and the shadow view's camera block (cb0 rows 0 to 3, its
// view-projection, points as row vectors). Only the position goes on: the shadow passes keep depth.
vs_4_0
.input  POSITION0    v0.xyz
.output SV_Position0 o0.xyzw
dcl_constantbuffer cb0[4], immediateIndexed
dcl_constantbuffer cb1[3], immediateIndexed
dcl_input v0.xyz
dcl_output_siv o0.xyzw, position
dcl_temps 2
mov r0.xyz, v0.xyzx
mov r0.w, l(1.0)
dp4 r1.x, r0.xyzw, cb1[0].xyzw
dp4 r1.y, r0.xyzw, cb1[1].xyzw
dp4 r1.z, r0.xyzw, cb1[2].xyzw
mul r0.xyzw, r1.yyyy, cb0[1].xyzw
mad r0.xyzw, r1.xxxx, cb0[0].xyzw, r0.xyzw
mad r0.xyzw, r1.zzzz, cb0[2].xyzw, r0.xyzw
add o0.xyzw, r0.xyzw, cb0[3].xyzw
ret
