#pragma once

// Text forms of the math value types, as meta operations: to text (eMetaOpId_ToString) fills the
// String given as user data, from text (eMetaOpId_FromString) reads the String given as user data.
//
// Quaternion and Vector4: "%f,%f,%f,%f" of x, y, z, w. Reading takes comma-separated decimal
// numbers; each number stops at the first character that cannot continue it, an empty field reads
// as 0, and when the fields run out the last one present is read again ("1,2" gives 1, 2, 2, 2).
// Color: the same forms over r, g, b, a.
// The type descriptions of these types register the functions.

#include <cstdint>

#include "meta/MetaFwd.h"

MetaOperationFn MetaOperation_ToStringQuaternion;
MetaOperationFn MetaOperation_FromStringQuaternion;
MetaOperationFn MetaOperation_ToStringVector4;
MetaOperationFn MetaOperation_FromStringVector4;
MetaOperationFn MetaOperation_ToStringColor;
MetaOperationFn MetaOperation_FromStringColor;
