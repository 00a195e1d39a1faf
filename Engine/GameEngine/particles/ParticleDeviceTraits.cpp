#include "particles/ParticleDeviceTraits.h"

#include "render/config/RenderDevice.h"
#include "render/config/RenderFeatures.h"

namespace
{

ParticleDeviceTraits ReadRenderDevice()
{
    ParticleDeviceTraits traits;
    for (int32_t bit = 0; bit < 32; ++bit)
        if (RenderDevice::HasCapability(bit))
            traits.mCapabilityWord |= 1u << bit;
    traits.mbAtLeastLevel7 = RenderDevice::IsAtLeastLevel7();
    traits.mQualityLevel = RenderFeatures::GetQualityLevel();
    return traits;
}

ParticleDeviceTraitsSource gParticleDeviceTraitsSource = &ReadRenderDevice;

} // namespace

void SetParticleDeviceTraitsSource(ParticleDeviceTraitsSource source)
{
    gParticleDeviceTraitsSource = source != nullptr ? source : &ReadRenderDevice;
}

ParticleDeviceTraits GetParticleDeviceTraits()
{
    return gParticleDeviceTraitsSource();
}
