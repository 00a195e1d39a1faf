// The interpolated vertex colour (COLOR0).
ps_5_0
.input  SV_Position0 v0.xyzw
.input  COLOR0       v1.xyzw
.output SV_Target0   o0.xyzw
dcl_input_ps linear v1.xyzw
dcl_output o0.xyzw
mov o0.xyzw, v1.xyzw
ret
