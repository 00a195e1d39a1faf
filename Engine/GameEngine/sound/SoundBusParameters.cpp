#include "sound/SoundBusParameters.h"

#include "sound/SoundCommandPosting.h"
#include "sound/SoundSystemImplementation.h"

#include <cstring>

namespace
{
using MainThreadBus = SoundSystemInternal::MainThread::Bus;

struct BusParameterRow
{
    uint32_t mDirtyBit;
    int32_t mParameter;
    float MainThreadBus::*mValue;
};
constexpr BusParameterRow kBusParameterRows[] = {
    {MainThreadBus::eDirty_Volume, 1, &MainThreadBus::mVolume},
    {MainThreadBus::eDirty_ReverbWetLevel, 2, &MainThreadBus::mReverbWetLevel},
    {MainThreadBus::eDirty_LowPass, 3, &MainThreadBus::mLowPassAmount},
    {MainThreadBus::eDirty_HighPass, 4, &MainThreadBus::mHighPassAmount},
};

bool PostBusParameter(const MainThreadBus& bus, const BusParameterRow& row, SoundCommandPosting& posting)
{
    uint8_t payload[kChangeBusParameterPayloadSize];
    const uint64_t key = bus.mKey.GetCRC();
    const float value = bus.*row.mValue;
    std::memcpy(payload, &key, 8);
    std::memcpy(payload + 8, &row.mParameter, 4);
    std::memcpy(payload + 12, &value, 4);
    static const Symbol kChangeBusParameter("ChangeBusParameter");
    return posting.Post(kChangeBusParameter, payload, sizeof(payload));
}
} // namespace

void FlushSoundBusParameters(SoundSystem::Implementation& impl, SoundCommandPosting& posting)
{
    if (impl.mbEventMode)
        return;
    for (auto& [key, bus] : impl.mBuses)
        for (const BusParameterRow& row : kBusParameterRows)
        {
            if ((bus.mDirty & row.mDirtyBit) == 0)
                continue;
            if (!PostBusParameter(bus, row, posting))
                return;
            bus.mDirty &= ~row.mDirtyBit;
        }
}
