// The plain shapes of screen-space drawing (the text background's bevelled rectangle): POSITION0
// (x, y), as vertex format 1 lays it out. The point (x, y, 0, 1) goes through the object block's
// world matrix (cb1: columns 0 to 2 of it as rows) and then the camera block's view-projection (cb0
// rows 0 to 3, points as row vectors).
vs_4_0
.input  POSITION0    v0.xy
.output SV_Position0 o0.xyzw
dcl_constantbuffer cb0[4], immediateIndexed
dcl_constantbuffer cb1[3], immediateIndexed
dcl_input v0.xy
dcl_output_siv o0.xyzw, position
dcl_temps 2
mov r0.xy, v0.xyxx
mov r0.zw, l(0.0, 0.0, 0.0, 1.0)
dp4 r1.x, r0.xyzw, cb1[0].xyzw
dp4 r1.y, r0.xyzw, cb1[1].xyzw
dp4 r1.z, r0.xyzw, cb1[2].xyzw
mul r0.xyzw, r1.yyyy, cb0[1].xyzw
mad r0.xyzw, r1.xxxx, cb0[0].xyzw, r0.xyzw
mad r0.xyzw, r1.zzzz, cb0[2].xyzw, r0.xyzw
add o0.xyzw, r0.xyzw, cb0[3].xyzw
ret
