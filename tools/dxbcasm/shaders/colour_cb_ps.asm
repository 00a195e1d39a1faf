// The interpolated colour (TEXCOORD0) times the first constant of cb0.
ps_5_0
.input  SV_Position0 v0.xyzw
.input  TEXCOORD0    v1.xyzw
.output SV_Target0   o0.xyzw
dcl_constantbuffer cb0[1], immediateIndexed
dcl_input_ps linear v1.xyzw
dcl_output o0.xyzw
mul o0.xyzw, v1.xyzw, cb0[0].xyzw
ret
