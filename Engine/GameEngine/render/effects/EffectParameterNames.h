#pragma once

// The shader-side names of the effect parameter types: shader resource names mapped to types, type
// counts and the names of a set for diagnostics. The run-time path binds by id, never by name.

#include "core/text/String.h"
#include "render/effects/EffectParameterTypes.h"

#include <cstdint>

// The compared part of a shader resource name: after an optional leading "samp_" (the sampler a
// shader declares for a texture carries the texture's name behind it), up to the first '.' of that
// part or its end. Returns its start and sets length to its characters.
const char* ParseEffectParameterName(const char* text, uint32_t& length);

// The first type in id order whose name equals the compared part exactly (case-sensitive), or -1.
int32_t FindEffectParameterType(const char* text);

// The number of ids 0-121 in the mask.
int32_t CountEffectParameterTypes(const EffectParameterMask& mask);

// The names of the types in the mask, in id order, joined by ", ".
String DescribeEffectParameterMask(const EffectParameterMask& mask);
