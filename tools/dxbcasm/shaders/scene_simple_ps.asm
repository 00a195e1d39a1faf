// One colour: the simple block's colour (cb0[0], linear RGBA).
ps_5_0
.input  SV_Position0 v0.xyzw
.output SV_Target0   o0.xyzw
dcl_constantbuffer cb0[1], immediateIndexed
dcl_output o0.xyzw
mov o0.xyzw, cb0[0].xyzw
ret
