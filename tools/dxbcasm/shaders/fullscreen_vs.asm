// A triangle covering the whole target from the vertex index alone (vertices 0, 1, 2 at
// (-1, 1), (3, 1), (-1, -3)), with TEXCOORD0 = (u, v, 1, 1), u and v 0 to 1 over the target from
// its top left. Its input signature names only SV_VertexID, which the input assembler makes
// itself: no vertex buffer feeds it, and every input layout matches it.
vs_4_0
.input  SV_VertexID0 v0.x
.output SV_Position0 o0.xyzw
.output TEXCOORD0    o1.xyzw
dcl_input_sgv v0.x, vertex_id
dcl_output_siv o0.xyzw, position
dcl_output o1.xyzw
dcl_temps 1
ishl r0.x, v0.x, l(1)
and r0.x, r0.x, l(2)
and r0.y, v0.x, l(2)
utof r0.xy, r0.xyxx
mad o0.xy, r0.xyxx, l(2.0, -2.0, 0.0, 0.0), l(-1.0, 1.0, 0.0, 0.0)
mov o0.zw, l(0.0, 0.0, 0.0, 1.0)
mov o1.xy, r0.xyxx
mov o1.zw, l(0.0, 0.0, 1.0, 1.0)
ret
