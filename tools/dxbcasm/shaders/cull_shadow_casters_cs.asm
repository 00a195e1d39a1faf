// The sample game's shadow-caster culling ("CS_CullShadowCasters"): one thread per batch of the
// shadow batch set, one thread a group (the dispatch's thread count is the batch count, and nothing
// else tells the program where the batches end). Each thread writes its batch's five-word indexed
// indirect draw record into "sBufferIndirectArgs" (u0, 32-bit unsigned elements, at 5 x the batch):
// the batch's index count (3 x its triangles), one instance when its bounding sphere reaches into
// the view's frustum and none when it lies wholly outside a plane, its start index, then base
// vertex and start instance 0.
//
// The batch's bounds come from "sBufferMeshBounds" (t0, four 32-bit words an element, two elements a
// batch: the sphere's centre and radius as floats, then start index and triangle count); the sphere
// goes to the world through the object's "BufferObject" (cb1, the first three columns of its world
// matrix with translation in w), its radius scaled by the largest axis scale; the frustum planes are
// those of the view's "BufferCamera" (cb0, its view-projection matrix in rows, row vectors:
// clip = x row0 + y row1 + z row2 + row3; inside is -w <= x, y <= w and 0 <= z <= w).
cs_5_0
dcl_globalFlags refactoringAllowed
dcl_constantbuffer cb0[4], immediateIndexed
dcl_constantbuffer cb1[3], immediateIndexed
dcl_resource_buffer (uint,uint,uint,uint) t0
dcl_uav_typed_buffer (uint,uint,uint,uint) u0
dcl_input vThreadID.x
dcl_temps 12
dcl_thread_group 1, 1, 1
ishl r0.x, vThreadID.x, l(1)
ld r1.xyzw, r0.xxxx, t0.xyzw
iadd r0.y, r0.x, l(1)
ld r2.xyzw, r0.yyyy, t0.xyzw
// The sphere in the world: centre r3, radius r0.w.
mov r0.z, r1.w
mov r1.w, l(1.0)
dp4 r3.x, r1.xyzw, cb1[0].xyzw
dp4 r3.y, r1.xyzw, cb1[1].xyzw
dp4 r3.z, r1.xyzw, cb1[2].xyzw
mul r4.xyz, cb1[0].xyzx, cb1[0].xyzx
mad r4.xyz, cb1[1].xyzx, cb1[1].xyzx, r4.xyzx
mad r4.xyz, cb1[2].xyzx, cb1[2].xyzx, r4.xyzx
max r4.x, r4.x, r4.y
max r4.x, r4.x, r4.z
sqrt r4.x, r4.x
mul r0.w, r4.x, r0.z
// The centre in clip space: r6.
mul r6.xyzw, r3.xxxx, cb0[0].xyzw
mad r6.xyzw, r3.yyyy, cb0[1].xyzw, r6.xyzw
mad r6.xyzw, r3.zzzz, cb0[2].xyzw, r6.xyzw
add r6.xyzw, r6.xyzw, cb0[3].xyzw
// The matrix's columns without their last row: r7 to r10 for x, y, z, w.
mov r7.x, cb0[0].x
mov r7.y, cb0[1].x
mov r7.z, cb0[2].x
mov r8.x, cb0[0].y
mov r8.y, cb0[1].y
mov r8.z, cb0[2].y
mov r9.x, cb0[0].z
mov r9.y, cb0[1].z
mov r9.z, cb0[2].z
mov r10.x, cb0[0].w
mov r10.y, cb0[1].w
mov r10.z, cb0[2].w
// r4: the plane values w + x, w - x, w + y, w - y; r5.xy: z and w - z. r11 and r5.zw: the lengths
// of the planes' normals, each times the radius.
add r4.x, r6.w, r6.x
add r4.y, r6.w, -r6.x
add r4.z, r6.w, r6.y
add r4.w, r6.w, -r6.y
mov r5.x, r6.z
add r5.y, r6.w, -r6.z
add r1.xyz, r10.xyzx, r7.xyzx
dp3 r11.x, r1.xyzx, r1.xyzx
add r1.xyz, r10.xyzx, -r7.xyzx
dp3 r11.y, r1.xyzx, r1.xyzx
add r1.xyz, r10.xyzx, r8.xyzx
dp3 r11.z, r1.xyzx, r1.xyzx
add r1.xyz, r10.xyzx, -r8.xyzx
dp3 r11.w, r1.xyzx, r1.xyzx
dp3 r5.z, r9.xyzx, r9.xyzx
add r1.xyz, r10.xyzx, -r9.xyzx
dp3 r5.w, r1.xyzx, r1.xyzx
sqrt r11.xyzw, r11.xyzw
sqrt r5.zw, r5.zzzw
mul r11.xyzw, r11.xyzw, r0.wwww
mul r5.zw, r5.zzzw, r0.wwww
// Inside every plane, or reaching across it: value + radius x length >= 0.
add r4.xyzw, r4.xyzw, r11.xyzw
add r5.xy, r5.xyxx, r5.zwzz
ge r4.xyzw, r4.xyzw, l(0.0, 0.0, 0.0, 0.0)
ge r5.xy, r5.xyxx, l(0.0, 0.0, 0.0, 0.0)
and r4.xy, r4.xyxx, r4.zwzz
and r4.x, r4.x, r4.y
and r4.x, r4.x, r5.x
and r4.x, r4.x, r5.y
and r4.x, r4.x, l(1)
// The record.
imul null, r0.x, vThreadID.x, l(5)
imul null, r1.x, r2.y, l(3)
store_uav_typed u0.xyzw, r0.xxxx, r1.xxxx
iadd r0.x, r0.x, l(1)
store_uav_typed u0.xyzw, r0.xxxx, r4.xxxx
iadd r0.x, r0.x, l(1)
store_uav_typed u0.xyzw, r0.xxxx, r2.xxxx
iadd r0.x, r0.x, l(1)
store_uav_typed u0.xyzw, r0.xxxx, l(0, 0, 0, 0)
iadd r0.x, r0.x, l(1)
store_uav_typed u0.xyzw, r0.xxxx, l(0, 0, 0, 0)
ret
