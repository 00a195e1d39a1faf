// A particle's pixel: the sprite's texture (t0 through s0) at TEXCOORD0.xy times the particle's
// colour. Particles keep half their colour (so that a colour up to 2 fits the vertex's bytes), so
// COLOR0 is doubled back, clamped to 1.
ps_5_0
.input  SV_Position0 v0.xyzw
.input  TEXCOORD0    v1.xyzw
.input  COLOR0       v2.xyzw
.output SV_Target0   o0.xyzw
dcl_sampler s0, mode_default
dcl_resource_texture2d (float,float,float,float) t0
dcl_input_ps linear v1.xy
dcl_input_ps linear v2.xyzw
dcl_output o0.xyzw
dcl_temps 1
sample r0.xyzw, v1.xyxx, t0.xyzw, s0
mul r0.xyzw, r0.xyzw, v2.xyzw
add_sat o0.xyzw, r0.xyzw, r0.xyzw
ret
