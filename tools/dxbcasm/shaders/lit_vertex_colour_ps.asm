// The interpolated vertex colour (COLOR0) lit by the first light of the frame's light table
// ("BufferLightEnvData_High" in cb0) and the key light of the draw's light group ("BufferLightEnv"
// in cb1). The table's colour entries start at row 256, and word 0 of light 0's entry packs its
// colour as bytes (red in bits 0 to 7, green 8 to 15, blue 16 to 23); the key light is
// sLightEnvKeyColor (row 0.xyz of cb1) times sLightEnvKeyDiffuseIntensity (row 0.w), zero for a
// group without one. No falloff or angle term: the colour times the sum of the lights' colours,
// alpha kept.
ps_5_0
.input  SV_Position0 v0.xyzw
.input  COLOR0       v1.xyzw
.output SV_Target0   o0.xyzw
dcl_constantbuffer cb0[257], immediateIndexed
dcl_constantbuffer cb1[1], immediateIndexed
dcl_input_ps linear v1.xyzw
dcl_output o0.xyzw
dcl_temps 1
ushr r0.xyz, cb0[256].xxxx, l(0, 8, 16, 0)
and r0.xyz, r0.xyzx, l(255, 255, 255, 0)
utof r0.xyz, r0.xyzx
mul r0.xyz, r0.xyzx, l(0.00392156886, 0.00392156886, 0.00392156886, 0.0)
mad r0.xyz, cb1[0].xyzx, cb1[0].wwww, r0.xyzx
mov r0.w, l(1.0)
mul o0.xyzw, v1.xyzw, r0.xyzw
ret
