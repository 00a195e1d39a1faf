#pragma once

// The block of animated values that follows an animation's members in its stored form. Reading
// builds the values: in the typed layout (version 4 on) every value of the file is constructed in
// one block and compressed values take their key data from one shared key buffer; older files
// hold groups of heap values. Flag words and names of the values follow. Writing stores the typed
// layout without a key buffer, one type record per run of values of one class, so a read builds the
// values back in order; packed tracks, which only a read builds, are left out (one console line).
// An animation without values stores only the count.

#include <cstdint>

class Animation;
class MetaStream;

// Results besides eMetaOp_Succeed (1) and eMetaOp_Fail (0): a value array, value block or key
// buffer that could not be allocated.
inline constexpr int32_t kAnimationValueBlockNoRoom = 3;

// Reads or writes the block at the stream's position. Counts and sizes read are checked against
// the bytes left, so damaged files fail before anything large is allocated; a read that does not
// build exactly the stored number of values fails with 0. A block that ends after the count (what
// the writer stores for an animation without values) reads as an animation without values.
int32_t SerializeAnimationValueBlock(MetaStream& stream, Animation& animation);
