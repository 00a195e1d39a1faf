#pragma once

// The enum-valued keys of an emitter hold the engine's enum wrappers (EnumEmitterSpawnShape and
// the others), whose class names the particle layer also uses for its own C++ enums. The emitter
// reaches the wrappers only by their registered names and as plain int32 values (a wrapper is one
// int32 on an empty base), so its code never declares both.

#include <cstdint>

class MetaClassDescription;
class PropertySet;
class Symbol;

struct ParticleEmitterEnumType
{
    const char* mpTypeName;
};

inline constexpr ParticleEmitterEnumType kEmitterSpawnShapeKeyType{"EnumEmitterSpawnShape"};
inline constexpr ParticleEmitterEnumType kEmitterColorTypeKeyType{"EnumEmitterColorType"};
inline constexpr ParticleEmitterEnumType kEmitterConstraintTypeKeyType{"EnumEmitterConstraintType"};
inline constexpr ParticleEmitterEnumType kEmitterSpriteAnimationTypeKeyType{"EnumEmitterSpriteAnimationType"};
inline constexpr ParticleEmitterEnumType kParticleGeometryTypeKeyType{"EnumParticleGeometryType"};
inline constexpr ParticleEmitterEnumType kParticleSortModeKeyType{"EnumParticleSortMode"};

// The wrapper's description (null before the wrappers are described).
MetaClassDescription* GetParticleEmitterEnumDescription(const ParticleEmitterEnumType& type);
// Stores the value as the wrapper into the key of the set; nothing without the description.
void SetParticleEmitterEnumKey(PropertySet& props, const Symbol& key, const ParticleEmitterEnumType& type,
                               int32_t value);
// The int32 value of a wrapper.
int32_t ReadParticleEmitterEnumValue(const void* pWrapper);
