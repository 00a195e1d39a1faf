// Screen-space drawing's texture (t0 through s0) at TEXCOORD0.xy times the simple block's colour
// (cb0[0], linear RGBA).
ps_5_0
.input  SV_Position0 v0.xyzw
.input  TEXCOORD0    v1.xyzw
.output SV_Target0   o0.xyzw
dcl_constantbuffer cb0[1], immediateIndexed
dcl_sampler s0, mode_default
dcl_resource_texture2d (float,float,float,float) t0
dcl_input_ps linear v1.xy
dcl_output o0.xyzw
dcl_temps 1
sample r0.xyzw, v1.xyxx, t0.xyzw, s0
mul o0.xyzw, r0.xyzw, cb0[0].xyzw
ret
