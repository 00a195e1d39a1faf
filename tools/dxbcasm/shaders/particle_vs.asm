// A particle's corner: the centre (POSITION0.xyz) goes through the camera block's view matrix (cb0
// rows 14 to 17, points as row vectors); in view space the corner code (TEXCOORD0.xy, each -1 or 1)
// moves it along the two rotated half axes, the columns of the 2 x 2 matrix in TANGENT0 (row-major:
// x, y the first row); the projection (cb0 rows 10 to 13) then places it. The corner also gives the
// texture coordinates of the whole sheet, and the packed colour (COLOR0) passes as it is.
vs_4_0
.input  POSITION0    v0.xyzw
.input  TANGENT0     v1.xyzw
.input  COLOR0       v2.xyzw
.input  TEXCOORD0    v3.xy
.output SV_Position0 o0.xyzw
.output TEXCOORD0    o1.xyzw
.output COLOR0       o2.xyzw
dcl_constantbuffer cb0[18], immediateIndexed
dcl_input v0.xyz
dcl_input v1.xyzw
dcl_input v2.xyzw
dcl_input v3.xy
dcl_output_siv o0.xyzw, position
dcl_output o1.xyzw
dcl_output o2.xyzw
dcl_temps 3
mul r0.xyzw, v0.yyyy, cb0[15].xyzw
mad r0.xyzw, v0.xxxx, cb0[14].xyzw, r0.xyzw
mad r0.xyzw, v0.zzzz, cb0[16].xyzw, r0.xyzw
add r0.xyzw, r0.xyzw, cb0[17].xyzw
mul r1.xy, v3.xxxx, v1.xzxx
mad r1.xy, v3.yyyy, v1.ywyy, r1.xyxx
add r0.xy, r0.xyxx, r1.xyxx
mul r2.xyzw, r0.yyyy, cb0[11].xyzw
mad r2.xyzw, r0.xxxx, cb0[10].xyzw, r2.xyzw
mad r2.xyzw, r0.zzzz, cb0[12].xyzw, r2.xyzw
mad o0.xyzw, r0.wwww, cb0[13].xyzw, r2.xyzw
mad o1.xy, v3.xyxx, l(0.5, -0.5, 0.0, 0.0), l(0.5, 0.5, 0.0, 0.0)
mov o1.zw, l(0.0, 0.0, 0.0, 1.0)
mov o2.xyzw, v2.xyzw
ret
