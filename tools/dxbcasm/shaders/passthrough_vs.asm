// Pass-through vertex program: the position as given, TEXCOORD0 (a colour or a texture
// coordinate) handed on to the pixel program.
vs_4_0
.input  POSITION0    v0.xyzw
.input  TEXCOORD0    v1.xyzw
.output SV_Position0 o0.xyzw
.output TEXCOORD0    o1.xyzw
dcl_input v0.xyzw
dcl_input v1.xyzw
dcl_output_siv o0.xyzw, position
dcl_output o1.xyzw
mov o0.xyzw, v0.xyzw
mov o1.xyzw, v1.xyzw
ret
