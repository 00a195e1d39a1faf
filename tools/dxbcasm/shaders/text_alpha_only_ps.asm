// A glyph's shadow: the vertex colour (COLOR0) times the simple block's colour (cb0[0]), its alpha
// also times the page's alpha (t0 through s0 at TEXCOORD0.xy); the page's colour is not used.
ps_5_0
.input  SV_Position0 v0.xyzw
.input  TEXCOORD0    v1.xyzw
.input  COLOR0       v2.xyzw
.output SV_Target0   o0.xyzw
dcl_constantbuffer cb0[1], immediateIndexed
dcl_sampler s0, mode_default
dcl_resource_texture2d (float,float,float,float) t0
dcl_input_ps linear v1.xy
dcl_input_ps linear v2.xyzw
dcl_output o0.xyzw
dcl_temps 2
sample r0.xyzw, v1.xyxx, t0.xyzw, s0
mul r1.xyzw, v2.xyzw, cb0[0].xyzw
mul o0.w, r1.w, r0.w
mov o0.xyz, r1.xyzx
ret
