// The sample game's line generation ("CS_LineGeneration"): one thread per triangle of the batch
// (64 a group; the threads past the batch's triangle count, word 2 of "BufferMeshBatch", cb1, stop).
// Each triangle gives its three edges as line segments, six line vertices, in the line-vertex layout
// of the mesh's levels: the position as four half floats (x, y, z, 1; byte 0), then texture
// coordinate 7 as four floats (byte 8): the segment's other end in x, y, z and, in w, 0 at the
// segment's first vertex and 1 at its second (what a line draw needs to widen the segment).
//
// The triangle's vertices come from "sBufferIndices" (t1, the index buffer read through its own element
// format) from the batch's start index (word 1 of cb1); their positions are the first three floats
// of each vertex of "sBuffer0VertexIn" (t0, raw; stride in word 3 of "BufferMesh", cb0). A triangle
// that names a vertex past the position source's count (word 0) gives nothing.
//
// The line batch's five-word record in "sBufferIndirectArgs" (u1, at byte 20 x the line index, word
// 0 of "BufferMeshDynamicBatch", cb2; declared raw, as the records' 32-bit words are added to in
// place, which a typed view's format would not allow) counts the vertices: each triangle adds its six atomically into the
// first word and writes its vertices where the count stood before, from the batch's vertex offset
// (word 1) on, into "sBufferVertexOut" (u0, raw; stride in word 4 of cb0); the second word, the
// instance count, is 1 once any triangle gave lines. The engine sizes the output for at least twelve
// vertices a triangle, so six never overflow it.
cs_5_0
dcl_globalFlags refactoringAllowed
dcl_constantbuffer cb0[5], immediateIndexed
dcl_constantbuffer cb1[1], immediateIndexed
dcl_constantbuffer cb2[1], immediateIndexed
dcl_resource_raw t0
dcl_resource_buffer (uint,uint,uint,uint) t1
dcl_uav_raw u0
dcl_uav_raw u1
dcl_input vThreadID.x
dcl_temps 10
dcl_thread_group 64, 1, 1
uge r0.x, vThreadID.x, cb1[0].z
retc_nz r0.x
// The triangle's three indices, each inside the position source.
imad r0.x, vThreadID.x, l(3), cb1[0].y
ld r1.x, r0.xxxx, t1.xxxx
iadd r0.y, r0.x, l(1)
ld r1.y, r0.yyyy, t1.xxxx
iadd r0.y, r0.x, l(2)
ld r1.z, r0.yyyy, t1.xxxx
uge r0.yzw, r1.xxyz, cb0[0].xxxx
or r0.y, r0.y, r0.z
or r0.y, r0.y, r0.w
retc_nz r0.y
// Their positions: r2, r3, r4.
imul null, r1.xyz, r1.xyzx, cb0[0].wwww
ld_raw r2.xyz, r1.x, t0.xyzx
ld_raw r3.xyz, r1.y, t0.xyzx
ld_raw r4.xyz, r1.z, t0.xyzx
// Six vertices of room in the batch's record; r5.x its first word.
imul null, r5.x, cb2[0].x, l(20)
imm_atomic_iadd r0.x, u1.x, r5.x, l(6)
iadd r5.y, r5.x, l(4)
store_raw u1.x, r5.y, l(1)
// r0.x: the byte offset of the first vertex written.
iadd r0.x, r0.x, cb2[0].y
imul null, r0.x, r0.x, cb0[1].x
f32tof16 r6.xyz, r2.xyzx
ishl r6.y, r6.y, l(16)
or r6.x, r6.x, r6.y
or r6.y, r6.z, l(0x3C000000)
store_raw u0.xy, r0.x, r6.xyxx
mov r7.xyz, r3.xyzx
mov r7.w, l(0.0)
iadd r0.y, r0.x, l(8)
store_raw u0.xyzw, r0.y, r7.xyzw
iadd r0.x, r0.x, cb0[1].x
f32tof16 r6.xyz, r3.xyzx
ishl r6.y, r6.y, l(16)
or r6.x, r6.x, r6.y
or r6.y, r6.z, l(0x3C000000)
store_raw u0.xy, r0.x, r6.xyxx
mov r7.xyz, r2.xyzx
mov r7.w, l(1.0)
iadd r0.y, r0.x, l(8)
store_raw u0.xyzw, r0.y, r7.xyzw
iadd r0.x, r0.x, cb0[1].x
f32tof16 r6.xyz, r3.xyzx
ishl r6.y, r6.y, l(16)
or r6.x, r6.x, r6.y
or r6.y, r6.z, l(0x3C000000)
store_raw u0.xy, r0.x, r6.xyxx
mov r7.xyz, r4.xyzx
mov r7.w, l(0.0)
iadd r0.y, r0.x, l(8)
store_raw u0.xyzw, r0.y, r7.xyzw
iadd r0.x, r0.x, cb0[1].x
f32tof16 r6.xyz, r4.xyzx
ishl r6.y, r6.y, l(16)
or r6.x, r6.x, r6.y
or r6.y, r6.z, l(0x3C000000)
store_raw u0.xy, r0.x, r6.xyxx
mov r7.xyz, r3.xyzx
mov r7.w, l(1.0)
iadd r0.y, r0.x, l(8)
store_raw u0.xyzw, r0.y, r7.xyzw
iadd r0.x, r0.x, cb0[1].x
f32tof16 r6.xyz, r4.xyzx
ishl r6.y, r6.y, l(16)
or r6.x, r6.x, r6.y
or r6.y, r6.z, l(0x3C000000)
store_raw u0.xy, r0.x, r6.xyxx
mov r7.xyz, r2.xyzx
mov r7.w, l(0.0)
iadd r0.y, r0.x, l(8)
store_raw u0.xyzw, r0.y, r7.xyzw
iadd r0.x, r0.x, cb0[1].x
f32tof16 r6.xyz, r2.xyzx
ishl r6.y, r6.y, l(16)
or r6.x, r6.x, r6.y
or r6.y, r6.z, l(0x3C000000)
store_raw u0.xy, r0.x, r6.xyxx
mov r7.xyz, r4.xyzx
mov r7.w, l(1.0)
iadd r0.y, r0.x, l(8)
store_raw u0.xyzw, r0.y, r7.xyzw
iadd r0.x, r0.x, cb0[1].x
ret
