#pragma once

// The channel parameter record as the play messages carry it to the audio thread: the leading
// 116 bytes of the main thread's per-channel record (ChannelState::EncodeParameters fills this
// struct), copied byte for byte into the channel and changed there by the channel messages. Plain
// data, so that a payload can be copied into it.

#include "core/math/Vector3.h"
#include "core/text/Symbol.h"

#include <cstddef>
#include <cstdint>

namespace SoundSystemInternal
{
namespace AudioThread
{

struct ChannelParameters
{
    int32_t id = -1;
    uint32_t dirty = 0;
    uint64_t lastSyncTime = 0;
    float time = 0.0f;
    float predictedTime = 0.0f;
    float volume = 1.0f;
    float pitch = 1.0f;
    float tolerance = 0.0f;
    uint8_t stopRequested = 0;
    uint8_t paused = 0;
    uint8_t looped = 0;
    // The main thread's music flag; the audio thread reads it as "report ChannelPlayed".
    uint8_t reportPlayed = 0;
    uint8_t keepAlive = 0;
    uint8_t positional = 0;
    uint8_t padding0[2] = {};
    float position[3] = {};
    uint64_t bus = 0;
    uint64_t snapshot = 0;
    uint8_t panEffect = 0;
    uint8_t lowPassEnabled = 0;
    uint8_t highPassEnabled = 0;
    uint8_t padding1 = 0;
    float snapshotIntensity = 1.0f;
    float pan = 0.0f;
    float surroundDirection = 0.0f;
    float surroundExtent = 0.0f;
    float lfeSend = 0.0f;
    float reverbWet = 0.0f;
    float minDistance = 1.0f;
    float maxDistance = 10000.0f;
    float lowPassCutoff = 22000.0f;
    float highPassCutoff = 10.0f;

    Vector3 GetPosition() const { return Vector3(position[0], position[1], position[2]); }
    void SetPosition(const Vector3& p)
    {
        position[0] = p.x;
        position[1] = p.y;
        position[2] = p.z;
    }
    Symbol GetBus() const { return Symbol(bus); }
};

inline constexpr size_t kChannelParametersSize = 116;

// Every field at the offset the play messages carry it (the main thread fills this very struct).
static_assert(offsetof(ChannelParameters, id) == 0);
static_assert(offsetof(ChannelParameters, dirty) == 4);
static_assert(offsetof(ChannelParameters, lastSyncTime) == 8);
static_assert(offsetof(ChannelParameters, time) == 16);
static_assert(offsetof(ChannelParameters, predictedTime) == 20);
static_assert(offsetof(ChannelParameters, volume) == 24);
static_assert(offsetof(ChannelParameters, pitch) == 28);
static_assert(offsetof(ChannelParameters, tolerance) == 32);
static_assert(offsetof(ChannelParameters, stopRequested) == 36);
static_assert(offsetof(ChannelParameters, paused) == 37);
static_assert(offsetof(ChannelParameters, looped) == 38);
static_assert(offsetof(ChannelParameters, reportPlayed) == 39);
static_assert(offsetof(ChannelParameters, keepAlive) == 40);
static_assert(offsetof(ChannelParameters, positional) == 41);
static_assert(offsetof(ChannelParameters, position) == 44);
static_assert(offsetof(ChannelParameters, bus) == 56);
static_assert(offsetof(ChannelParameters, snapshot) == 64);
static_assert(offsetof(ChannelParameters, panEffect) == 72);
static_assert(offsetof(ChannelParameters, lowPassEnabled) == 73);
static_assert(offsetof(ChannelParameters, highPassEnabled) == 74);
static_assert(offsetof(ChannelParameters, snapshotIntensity) == 76);
static_assert(offsetof(ChannelParameters, pan) == 80);
static_assert(offsetof(ChannelParameters, surroundDirection) == 84);
static_assert(offsetof(ChannelParameters, surroundExtent) == 88);
static_assert(offsetof(ChannelParameters, lfeSend) == 92);
static_assert(offsetof(ChannelParameters, reverbWet) == 96);
static_assert(offsetof(ChannelParameters, minDistance) == 100);
static_assert(offsetof(ChannelParameters, maxDistance) == 104);
static_assert(offsetof(ChannelParameters, lowPassCutoff) == 108);
static_assert(offsetof(ChannelParameters, highPassCutoff) == 112);
static_assert(sizeof(ChannelParameters) >= kChannelParametersSize);
static_assert(offsetof(ChannelParameters, highPassCutoff) + sizeof(float) == kChannelParametersSize);

} // namespace AudioThread
} // namespace SoundSystemInternal
