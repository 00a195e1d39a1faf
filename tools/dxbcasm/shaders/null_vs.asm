// The null effect's pass: every vertex at the centre of clip space, so that its triangles cover no
// pixel. It reads no input, so every input layout matches it.
vs_4_0
.output SV_Position0 o0.xyzw
dcl_output_siv o0.xyzw, position
mov o0.xyzw, l(0.0, 0.0, 0.0, 1.0)
ret
