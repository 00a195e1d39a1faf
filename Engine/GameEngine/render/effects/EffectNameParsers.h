#pragma once

// Reading variant and shader pack file names back into table indices. Each parser first drops the
// extension (from the last "." on) of the text; none allocates. Null texts find nothing.

#include "render/effects/EffectFeatureKey.h"

#include <cstdint>

// The first effect type in table order whose name equals the text or occurs in it followed by "_";
// so a name that begins another's ("Mesh" in "Mesh_...") is found first when it comes first. -1 when none.
int32_t FindEffectTypeByName(const char* fileName);
// The first quality 0-3 whose suffix equals the text or occurs in it followed by "_"; -1 when none.
int32_t FindEffectTechniqueByName(const char* fileName);
// Drops one leading "_" of the token, then the first feature whose suffix without its first
// character, or whose macro, equals the token without regard to case; -1 when none.
int32_t FindEffectFeatureByName(const char* token);
// Clears the key, splits the text at every "_" and sets the feature of every token that
// FindEffectFeatureByName recognises; whether any was.
bool ParseEffectFeatureList(const char* fileName, EffectFeatureKey& key);
// The "_"-separated tokens from the last backwards: the value of the first that is "M" followed by
// eight or more hexadecimal digits (either case, the low 64 bits of a longer one); 0 when none.
uint64_t ParseEffectMacroMask(const char* fileName);
