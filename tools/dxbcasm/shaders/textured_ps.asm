// Texture t0 sampled through s0 at TEXCOORD0.xy.
ps_5_0
.input  SV_Position0 v0.xyzw
.input  TEXCOORD0    v1.xyzw
.output SV_Target0   o0.xyzw
dcl_sampler s0, mode_default
dcl_resource_texture2d (float,float,float,float) t0
dcl_input_ps linear v1.xy
dcl_output o0.xyzw
sample o0.xyzw, v1.xyxx, t0.xyzw, s0
ret
