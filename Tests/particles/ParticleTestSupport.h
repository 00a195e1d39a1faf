#pragma once

// Shared by the particle tests: a device-traits source the test sets, and emitter states made from
// the pool and held by the test.

#include <cstdint>

#include "core/object/Ptr.h"
#include "particles/ParticleDeviceTraits.h"
#include "particles/ParticleEmitterState.h"

namespace particletest
{

inline ParticleDeviceTraits& FakeDeviceTraits()
{
    static ParticleDeviceTraits traits;
    return traits;
}

inline ParticleDeviceTraits ReadFakeDeviceTraits()
{
    return FakeDeviceTraits();
}

// Installs the fake source (with the given traits) for the lifetime of the object.
class ScopedDeviceTraits
{
public:
    explicit ScopedDeviceTraits(ParticleDeviceTraits traits)
    {
        FakeDeviceTraits() = traits;
        SetParticleDeviceTraitsSource(&ReadFakeDeviceTraits);
    }
    ~ScopedDeviceTraits() { SetParticleDeviceTraitsSource(nullptr); }
    ScopedDeviceTraits(const ScopedDeviceTraits&) = delete;
    ScopedDeviceTraits& operator=(const ScopedDeviceTraits&) = delete;
};

// A device like Direct3D 11's: vertex textures (capability 13), no instanced points (12), level 8.
constexpr ParticleDeviceTraits kDirect3DLikeDevice{1u << 13, true, 0};

inline Ptr<ParticleEmitterState> MakeEmitterState()
{
    return Ptr<ParticleEmitterState>(ParticleEmitterState::Create());
}

} // namespace particletest
