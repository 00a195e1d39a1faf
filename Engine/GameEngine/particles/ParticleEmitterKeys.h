#pragma once

// The keys of "module_particleemitter.prop": one row per key, in the order the module file and
// the emitter's callbacks list them. A row stores the key's value into the emitter's settings
// (its default for a value of another type) and runs the emitter's reaction to the change.

#include <cstddef>
#include <cstdint>

class MetaClassDescription;
class ParticleEmitter;
class PropertySet;
class Symbol;

struct ParticleEmitterKeyRow
{
    const char* mpName;
    MetaClassDescription* (*mpType)();
    // Writes the key with its default into a set.
    void (*mpWriteDefault)(PropertySet& props, const Symbol& key);
    // Stores a value of the row's type (null: the default) and reacts.
    void (*mpApply)(ParticleEmitter& emitter, const void* pValue);
};

const ParticleEmitterKeyRow* GetParticleEmitterKeyRows(size_t& count);
