#pragma once

// Small pieces that the operation functions of several type description files share.

#include "core/text/String.h"

// The text an operation writes its answer into, from the operation's user data.
inline String* OperationTextOut(void* pUserData)
{
    return static_cast<String*>(pUserData);
}

// Equal unless the two are ordered and different: a NaN matches anything.
inline bool LooseFloatEqual(float a, float b)
{
    return !(a < b || a > b);
}
