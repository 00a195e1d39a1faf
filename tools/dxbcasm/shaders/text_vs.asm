// The glyph quads of text: POSITION0 (x, y, z), TEXCOORD0 (u, v) on the glyph's page and COLOR0,
// as vertex format 11 lays them out. The point (x, y, z, 1) goes through the object block's world
// matrix (cb1: columns 0 to 2 of it as rows) and then the camera block's view-projection (cb0 rows 0
// to 3, points as row vectors); the page coordinates and the colour pass as they are.
vs_4_0
.input  POSITION0    v0.xyz
.input  TEXCOORD0    v1.xy
.input  COLOR0       v2.xyzw
.output SV_Position0 o0.xyzw
.output TEXCOORD0    o1.xyzw
.output COLOR0       o2.xyzw
dcl_constantbuffer cb0[4], immediateIndexed
dcl_constantbuffer cb1[3], immediateIndexed
dcl_input v0.xyz
dcl_input v1.xy
dcl_input v2.xyzw
dcl_output_siv o0.xyzw, position
dcl_output o1.xyzw
dcl_output o2.xyzw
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
mov o1.xy, v1.xyxx
mov o1.zw, l(0.0, 0.0, 0.0, 1.0)
mov o2.xyzw, v2.xyzw
ret
