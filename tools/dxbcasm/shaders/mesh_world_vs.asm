// A mesh's vertices for the key-lit programs: as mesh_vs.asm (POSITION0 through the object block's
// world matrix, cb1, and the camera block's view-projection, cb0; COLOR0 handed on), and the
// vertex's world position handed on as TEXCOORD0 (x, y, z, 1) for the shadow lookup.
vs_4_0
.input  POSITION0    v0.xyz
.input  COLOR0       v1.xyzw
.output SV_Position0 o0.xyzw
.output COLOR0       o1.xyzw
.output TEXCOORD0    o2.xyzw
dcl_constantbuffer cb0[4], immediateIndexed
dcl_constantbuffer cb1[3], immediateIndexed
dcl_input v0.xyz
dcl_input v1.xyzw
dcl_output_siv o0.xyzw, position
dcl_output o1.xyzw
dcl_output o2.xyzw
dcl_temps 2
mov r0.xyz, v0.xyzx
mov r0.w, l(1.0)
dp4 r1.x, r0.xyzw, cb1[0].xyzw
dp4 r1.y, r0.xyzw, cb1[1].xyzw
dp4 r1.z, r0.xyzw, cb1[2].xyzw
mov r1.w, l(1.0)
mov o2.xyzw, r1.xyzw
mul r0.xyzw, r1.yyyy, cb0[1].xyzw
mad r0.xyzw, r1.xxxx, cb0[0].xyzw, r0.xyzw
mad r0.xyzw, r1.zzzz, cb0[2].xyzw, r0.xyzw
add o0.xyzw, r0.xyzw, cb0[3].xyzw
mov o1.xyzw, v1.xyzw
ret
