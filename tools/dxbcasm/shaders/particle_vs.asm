// A particle's corner: the centre (POSITION0.xyz, in the bucket's space) goes through the object
// block's world matrix (cb1: columns 0 to 2 of it as rows; the emitter's for a local-space bucket,
// else the identity), then the camera block's view matrix (cb0 rows 14 to 17, points as row
// vectors); in view space the corner code (TEXCOORD0.xy, each -1 or 1) moves it along the two
// rotated half axes, the columns of the 2 x 2 matrix in TANGENT0 (row-major: x, y the first row);
// the projection (cb0 rows 10 to 13) then places it. The frame (COLOR1.z) names the sheet's cell,
// counted along the rows from the top-left: the simple block's grid (cb2[4] = columns, rows,
// 1 / columns, 1 / rows) gives the cell's column and row, and the corner its corner of the cell.
// The packed colour (COLOR0) passes as it is.
vs_4_0
.input  POSITION0    v0.xyzw
.input  TANGENT0     v1.xyzw
.input  COLOR0       v2.xyzw
.input  TEXCOORD0    v3.xy
.input  COLOR1       v4.xyzw
.output SV_Position0 o0.xyzw
.output TEXCOORD0    o1.xyzw
.output COLOR0       o2.xyzw
dcl_constantbuffer cb0[18], immediateIndexed
dcl_constantbuffer cb1[3], immediateIndexed
dcl_constantbuffer cb2[5], immediateIndexed
dcl_input v0.xyz
dcl_input v1.xyzw
dcl_input v2.xyzw
dcl_input v3.xy
dcl_input v4.z
dcl_output_siv o0.xyzw, position
dcl_output o1.xyzw
dcl_output o2.xyzw
dcl_temps 4
mov r3.xyz, v0.xyzx
mov r3.w, l(1.0)
dp4 r1.x, r3.xyzw, cb1[0].xyzw
dp4 r1.y, r3.xyzw, cb1[1].xyzw
dp4 r1.z, r3.xyzw, cb1[2].xyzw
mul r0.xyzw, r1.yyyy, cb0[15].xyzw
mad r0.xyzw, r1.xxxx, cb0[14].xyzw, r0.xyzw
mad r0.xyzw, r1.zzzz, cb0[16].xyzw, r0.xyzw
add r0.xyzw, r0.xyzw, cb0[17].xyzw
mul r1.xy, v3.xxxx, v1.xzxx
mad r1.xy, v3.yyyy, v1.ywyy, r1.xyxx
add r0.xy, r0.xyxx, r1.xyxx
mul r2.xyzw, r0.yyyy, cb0[11].xyzw
mad r2.xyzw, r0.xxxx, cb0[10].xyzw, r2.xyzw
mad r2.xyzw, r0.zzzz, cb0[12].xyzw, r2.xyzw
mad o0.xyzw, r0.wwww, cb0[13].xyzw, r2.xyzw
frc r2.x, v4.z
add r2.x, v4.z, -r2.x
add r2.y, r2.x, l(0.5)
mul r2.y, r2.y, cb2[4].z
frc r2.z, r2.y
add r2.y, r2.y, -r2.z
mad r2.x, -r2.y, cb2[4].x, r2.x
mad r2.zw, v3.xxxy, l(0.0, 0.0, 0.5, -0.5), l(0.0, 0.0, 0.5, 0.5)
add r2.xy, r2.xyxx, r2.zwzz
mul o1.xy, r2.xyxx, cb2[4].zwzz
mov o1.zw, l(0.0, 0.0, 0.0, 1.0)
mov o2.xyzw, v2.xyzw
ret
