// The main thread's bus records, made from the audio thread's CreateBus replies.

#include "sound/SoundSystemImplementation.h"

#include <cstring>

void OnReplyCreateBus(void* owner, const uint8_t* payload)
{
    auto* impl = static_cast<SoundSystem::Implementation*>(owner);
    char name[32];
    std::memcpy(name, payload, sizeof(name));
    name[31] = '\0';
    uint64_t audioKey = 0;
    uint64_t parent = 0;
    int32_t kind = -1;
    std::memcpy(&audioKey, payload + 32, 8);
    std::memcpy(&parent, payload + 40, 8);
    std::memcpy(&kind, payload + 48, 4);
    const Symbol key = name[0] != '\0' ? Symbol(name) : Symbol(audioKey);
    SoundSystemInternal::MainThread::Bus& bus = impl->mBuses[key];
    bus.mName = String(name);
    bus.mKey = key;
    bus.mParent = Symbol(parent);
    bus.mbHasLowPass = payload[52] != 0;
    bus.mbHasHighPass = payload[53] != 0;
    bus.mVolume = 1.0f;
    bus.mReverbWetLevel = 1.0f;
    bus.mLowPassAmount = 1.0f;
    bus.mHighPassAmount = 1.0f;
    bus.mLastUserControlVolume = 1.0f;
    bus.mUserControlKind = kind;
    bus.mDirty = 0;
    if (kind >= 0 && kind <= 4)
        impl->mpWellKnownBuses[kind] = &bus;
}
