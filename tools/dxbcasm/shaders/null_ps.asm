// The null effect's pass: transparent black (its vertex program covers no pixel anyway).
ps_5_0
.input  SV_Position0 v0.xyzw
.output SV_Target0   o0.xyzw
dcl_output o0.xyzw
mov o0.xyzw, l(0.0, 0.0, 0.0, 0.0)
ret
