#pragma once

// Variant names: the name under which a shader program is stored in the shader packs and found by
// the effect cache. Each piece is appended with a bounded copy that never writes past the buffer and
// always terminates it (when it has room for the terminator); the result is the number of characters
// written, so a buffer too small for the whole name holds a cut name of size - 1 characters.

#include "render/effects/EffectFeatureKey.h"

#include <cstdint>

// The name of a variant: the effect type's name (when the index has one), the suffix of every feature
// of the key in index order, "_M" and the material key in lower-case hexadecimal without leading zeros
// when it is not 0, the quality's suffix unless the quality is -1, "_DEBUG" when asked, "_V" and the
// effect version when it is above 0, and the extra text when it is given and not empty.
uint32_t BuildEffectMacroName(char* buffer, uint32_t size, int32_t effectType, const EffectFeatureKey& key,
                              int32_t quality, uint64_t materialKey, bool bDebug, const char* extraText);

// The second piece of a name on its own: appends the feature suffixes of the key to the length
// already written, stopping once the buffer is full; returns the new length.
uint32_t AppendFeatureSuffixes(char* buffer, uint32_t size, uint32_t length, const EffectFeatureKey& key);
