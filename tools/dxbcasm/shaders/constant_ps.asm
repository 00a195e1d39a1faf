// One colour everywhere: (0.25, 0.5, 0.75, 1).
ps_5_0
.input  SV_Position0 v0.xyzw
.input  TEXCOORD0    v1.xyzw
.output SV_Target0   o0.xyzw
dcl_output o0.xyzw
mov o0.xyzw, l(0.25, 0.5, 0.75, 1.0)
ret
