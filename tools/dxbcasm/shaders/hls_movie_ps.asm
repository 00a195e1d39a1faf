// The movie quad of the sample game: no movie streams into its planes there, so it shows one colour,
// green (0, 1, 0, 1), whatever the planes hold.
ps_5_0
.input  SV_Position0 v0.xyzw
.input  TEXCOORD0    v1.xyzw
.output SV_Target0   o0.xyzw
dcl_output o0.xyzw
mov o0.xyzw, l(0.0, 1.0, 0.0, 1.0)
ret
