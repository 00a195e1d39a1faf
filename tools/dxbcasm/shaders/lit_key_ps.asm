// The key-lit variant of the lit vertex colour for a group whose key light casts no shadow here:
// the interpolated vertex colour (COLOR0) times the sum of the first light of the frame's light
// table ("BufferLightEnvData_High", cb0, as lit_vertex_colour_ps.asm reads it) and the group's key
// light from "BufferLightEnv" (cb1): sLightEnvKeyColor (row 0.xyz) times
// sLightEnvKeyDiffuseIntensity (row 0.w); no angle term, as for the first light. Alpha is kept.
ps_5_0
.input  SV_Position0 v0.xyzw
.input  COLOR0       v1.xyzw
.output SV_Target0   o0.xyzw
dcl_constantbuffer cb0[257], immediateIndexed
dcl_constantbuffer cb1[1], immediateIndexed
dcl_input_ps linear v1.xyzw
dcl_output o0.xyzw
dcl_temps 2
ushr r0.xyz, cb0[256].xxxx, l(0, 8, 16, 0)
and r0.xyz, r0.xyzx, l(255, 255, 255, 0)
utof r0.xyz, r0.xyzx
mul r0.xyz, r0.xyzx, l(0.00392156886, 0.00392156886, 0.00392156886, 0.0)
mad r0.xyz, cb1[0].xyzx, cb1[0].wwww, r0.xyzx
mov r0.w, l(1.0)
mul o0.xyzw, v1.xyzw, r0.xyzw
ret
