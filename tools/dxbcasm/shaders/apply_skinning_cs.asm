// The sample game's compute skinning ("CS_ApplySkinning"): one thread per vertex, 64 a group; the
// threads past the vertex count (word 0 of "BufferMesh", cb0) stop at once.
//
// Source vertex of a compute-skinned mesh (its vertex state's position buffer, "sBuffer0VertexIn",
// t0, raw; stride in word 3): position as 3 floats (bytes 0-11), four blend weights as unsigned
// 16-bit normalised values (12-19, weight = value / 65535, not renormalised), four blend indices
// into bone palette 0 as unsigned bytes (20-23), then one normal vector of four unsigned bytes per
// normal stream (from byte 24, component = byte x 0.003921569 x 2 - 1), as many as word 2 says, in
// the order of the output's streams (normal, tangent, second normal).
//
// Bones ("sSkinningBuffer", t1, float4 elements): three per palette entry, the first three columns
// of the joint's skinning matrix with its translation in w; the blended matrix is the weighted sum
// of the four bones' columns.
//
// Output vertex ("sBufferVertexOut", u0, raw; stride in word 4): the skinned position as 3 floats,
// then each normal vector turned by the blended rotation (the fourth component passes through,
// nothing is renormalised) as four signed normalised bytes, rounded to the nearest step.
cs_5_0
dcl_globalFlags refactoringAllowed
dcl_constantbuffer cb0[5], immediateIndexed
dcl_resource_raw t0
dcl_resource_buffer (float,float,float,float) t1
dcl_uav_raw u0
dcl_input vThreadID.x
dcl_temps 11
dcl_thread_group 64, 1, 1
uge r0.x, vThreadID.x, cb0[0].x
retc_nz r0.x
// r0.y: the source vertex's byte offset, r0.z the output vertex's.
imul null, r0.y, vThreadID.x, cb0[0].w
imul null, r0.z, vThreadID.x, cb0[1].x
ld_raw r1.xyz, r0.y, t0.xyzx
iadd r0.w, r0.y, l(12)
ld_raw r2.xyz, r0.w, t0.xyzx
// Weights.
and r3.x, r2.x, l(0xFFFF)
ushr r3.y, r2.x, l(16)
and r3.z, r2.y, l(0xFFFF)
ushr r3.w, r2.y, l(16)
utof r3.xyzw, r3.xyzw
div r3.xyzw, r3.xyzw, l(65535.0, 65535.0, 65535.0, 65535.0)
// Bone rows: three elements per palette entry; r4, r8, r9 hold column 0, 1, 2 of each bone. An
// index past the palette reads its last entry, never past the bone buffer.
ushr r4.xyzw, r2.zzzz, l(0, 8, 16, 24)
and r4.xyzw, r4.xyzw, l(255, 255, 255, 255)
bufinfo r0.w, t1.xxxx
udiv r0.w, null, r0.w, l(3)
iadd r0.w, r0.w, l(-1)
umin r4.xyzw, r4.xyzw, r0.wwww
imul null, r4.xyzw, r4.xyzw, l(3, 3, 3, 3)
iadd r8.xyzw, r4.xyzw, l(1, 1, 1, 1)
iadd r9.xyzw, r4.xyzw, l(2, 2, 2, 2)
// r5, r6, r7: the blended columns.
ld r10.xyzw, r4.xxxx, t1.xyzw
mul r5.xyzw, r10.xyzw, r3.xxxx
ld r10.xyzw, r4.yyyy, t1.xyzw
mad r5.xyzw, r10.xyzw, r3.yyyy, r5.xyzw
ld r10.xyzw, r4.zzzz, t1.xyzw
mad r5.xyzw, r10.xyzw, r3.zzzz, r5.xyzw
ld r10.xyzw, r4.wwww, t1.xyzw
mad r5.xyzw, r10.xyzw, r3.wwww, r5.xyzw
ld r10.xyzw, r8.xxxx, t1.xyzw
mul r6.xyzw, r10.xyzw, r3.xxxx
ld r10.xyzw, r8.yyyy, t1.xyzw
mad r6.xyzw, r10.xyzw, r3.yyyy, r6.xyzw
ld r10.xyzw, r8.zzzz, t1.xyzw
mad r6.xyzw, r10.xyzw, r3.zzzz, r6.xyzw
ld r10.xyzw, r8.wwww, t1.xyzw
mad r6.xyzw, r10.xyzw, r3.wwww, r6.xyzw
ld r10.xyzw, r9.xxxx, t1.xyzw
mul r7.xyzw, r10.xyzw, r3.xxxx
ld r10.xyzw, r9.yyyy, t1.xyzw
mad r7.xyzw, r10.xyzw, r3.yyyy, r7.xyzw
ld r10.xyzw, r9.zzzz, t1.xyzw
mad r7.xyzw, r10.xyzw, r3.zzzz, r7.xyzw
ld r10.xyzw, r9.wwww, t1.xyzw
mad r7.xyzw, r10.xyzw, r3.wwww, r7.xyzw
// The position, with the translation in each column's w.
mov r1.w, l(1.0)
dp4 r10.x, r1.xyzw, r5.xyzw
dp4 r10.y, r1.xyzw, r6.xyzw
dp4 r10.z, r1.xyzw, r7.xyzw
store_raw u0.xyz, r0.z, r10.xyzx
// The normal vectors: r0.y and r0.z walk the source and output vectors, r0.w counts them.
iadd r0.y, r0.y, l(24)
iadd r0.z, r0.z, l(12)
mov r0.w, l(0)
loop
  uge r1.x, r0.w, cb0[0].z
  breakc_nz r1.x
  ld_raw r1.x, r0.y, t0.xxxx
  ushr r2.xyzw, r1.xxxx, l(0, 8, 16, 24)
  and r2.xyzw, r2.xyzw, l(255, 255, 255, 255)
  utof r2.xyzw, r2.xyzw
  mul r2.xyzw, r2.xyzw, l(0.003921569, 0.003921569, 0.003921569, 0.003921569)
  mul r2.xyzw, r2.xyzw, l(2.0, 2.0, 2.0, 2.0)
  add r2.xyzw, r2.xyzw, l(-1.0, -1.0, -1.0, -1.0)
  dp3 r3.x, r2.xyzx, r5.xyzx
  dp3 r3.y, r2.xyzx, r6.xyzx
  dp3 r3.z, r2.xyzx, r7.xyzx
  mov r3.w, r2.w
  max r3.xyzw, r3.xyzw, l(-1.0, -1.0, -1.0, -1.0)
  min r3.xyzw, r3.xyzw, l(1.0, 1.0, 1.0, 1.0)
  mul r3.xyzw, r3.xyzw, l(127.0, 127.0, 127.0, 127.0)
  round_ne r3.xyzw, r3.xyzw
  ftoi r3.xyzw, r3.xyzw
  and r3.xyzw, r3.xyzw, l(255, 255, 255, 255)
  ishl r3.xyzw, r3.xyzw, l(0, 8, 16, 24)
  or r3.xy, r3.xyxx, r3.zwzz
  or r3.x, r3.x, r3.y
  store_raw u0.x, r0.z, r3.xxxx
  iadd r0.yzw, r0.yyzw, l(0, 4, 4, 1)
endloop
ret
