#pragma once

// The stream operations of animated values that do not depend on the value type: the keyframed
// serialiser (one function for every key type, which learns the type from the value's
// description), and the check that decides whether a stored layout can be read directly.

#include <cstdint>

#include "meta/MetaFwd.h"

class MetaStream;

// Result of a read whose key array cannot be given room for the stored count.
inline constexpr int32_t kAnimatedValueNoRoom = 3;

// Operation 74 of every KeyframedValue<T>. Writing is member by member. Reading from a binary
// stream that stores the current layout takes every field in one pass; any other read goes member
// by member (by name where the layout changed) and then fixes up the keys.
MetaOperationFn KeyframedValueSerialize;

// Operation 74 of T on one key value (the member-wise default when T has none); answers its result.
int32_t SerializeKeyValue(MetaStream& stream, void* pValue, MetaClassDescription* pValueType);
