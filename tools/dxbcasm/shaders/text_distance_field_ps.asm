// A glyph of a distance-field page: the vertex colour (COLOR0) times the simple block's colour
// (cb0[0]), its alpha times the edge's coverage: the page's alpha (t0 through s0 at TEXCOORD0.xy,
// 0.5 on the outline) through a smooth step from 0.5 - s to 0.5 + s, s the block's text smoothness
// (cb0[3].z). A smoothness of 0 (or below) keeps a step of 1e-5, so the edge stays sharp, never
// undefined.
ps_5_0
.input  SV_Position0 v0.xyzw
.input  TEXCOORD0    v1.xyzw
.input  COLOR0       v2.xyzw
.output SV_Target0   o0.xyzw
dcl_constantbuffer cb0[4], immediateIndexed
dcl_sampler s0, mode_default
dcl_resource_texture2d (float,float,float,float) t0
dcl_input_ps linear v1.xy
dcl_input_ps linear v2.xyzw
dcl_output o0.xyzw
dcl_temps 3
sample r0.xyzw, v1.xyxx, t0.xyzw, s0
add r1.x, l(0.5), -cb0[3].z
add r1.y, cb0[3].z, cb0[3].z
max r1.y, r1.y, l(0.00001)
add r1.z, r0.w, -r1.x
div_sat r1.z, r1.z, r1.y
mad r1.w, r1.z, l(-2.0), l(3.0)
mul r1.z, r1.z, r1.z
mul r1.z, r1.z, r1.w
mul r2.xyzw, v2.xyzw, cb0[0].xyzw
mul o0.w, r2.w, r1.z
mov o0.xyz, r2.xyzx
ret
