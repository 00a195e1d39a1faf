#pragma once

// The 64-bit keys a pass's draw and dispatch records are sorted by before they are issued (ascending,
// as unsigned numbers). Layer (two bits) and priority (clamped to 16 bits) lead every key but the
// depth key; the draw key then orders far before near and by an explicit order, the program keys
// group records by program and geometry. Program and geometry identities are small stable ids handed
// out by their owners, never addresses, so a frame's order does not depend on where things were
// allocated. Plain integer work: nothing allocates or fails.

#include <cstdint>

// Layer bits 63-62, biased priority 61-46, inverted depth 45-36 (1023 at distance 0, 0 at 200),
// order 35-26 (clamped to 0..1023).
uint64_t MakeDrawSortKey(int32_t layer, int32_t priority, int32_t order, float distance);
// The draw key with every depth bit set.
uint64_t MakeDrawSortKeyNoDepth(int32_t layer, int32_t priority, int32_t order);
// Only the depth, at bits 45-36: near (0) first.
uint64_t MakeDepthSortKey(float distance);
// Layer, priority, the upper ten bits of a twelve-bit depth, then bits 8 to 25 of the program id
// (bits 35-18) and of the geometry id (bits 17-0).
uint64_t MakeProgramSortKey(int32_t layer, int32_t priority, float distance, uint64_t programId, uint64_t geometryId);
// Priority and coarse depth above bit 34, the program id in bits 33-0 (higher bits of the id are
// dropped so they cannot reach the priority); bit 63 for `first`, bit 62 when not `normal`.
uint64_t MakeProgramSortKeyFlags(bool first, int32_t priority, bool normal, float distance, uint64_t programId);
// The signed priority a draw or program key was built with.
int32_t GetSortKeyPriority(uint64_t key);
