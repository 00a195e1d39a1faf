#pragma once

// The stream operations of animated values that do not depend on the value type: the keyframed
// serialiser (one function for every key type, which learns the type from the value's
// description), and the check that decides whether a stored layout can be read directly.

#include <cstdint>

#include "meta/MetaFwd.h"

class MetaStream;

// Result of a read whose key array cannot be given room for the stored count.
inline constexpr int32_t kAnimatedValueNoRoom = 3;

// The Serialize operation of every KeyframedValue<T>. Writing is member by member. Reading from a binary
// stream that stores the current layout takes every field in one pass; any other read goes member
// by member (by name where the layout changed) and then fixes up the keys.
MetaOperationFn KeyframedValueSerialize;

struct Vector3;
struct Quaternion;

// The stored forms of the single vector and rotation values. A vector reads one word: 0xFFFFFFFF
// is followed by the full vector; any other word packs three 10-bit fields in a range chosen by its
// top two bits (1, 1.5, 2 or 0). It is written as the escape and the full vector. A rotation is one
// packed 32-bit word both ways.
int32_t SerializePackedVector3(MetaStream& stream, Vector3& value);
int32_t SerializePackedQuaternion(MetaStream& stream, Quaternion& value);
// The vector of a packed word other than the escape.
Vector3 DecodePackedVector3(uint32_t word);

// Records on the stream, as an error that fails the load, that a single value did not read.
void ReportSingleValueReadFailure(MetaStream& stream, MetaClassDescription* pType);

// The Serialize operation of T on one key value (the member-wise default when T has none); answers its result.
int32_t SerializeKeyValue(MetaStream& stream, void* pValue, MetaClassDescription* pValueType);
