#pragma once

// The main-thread frame steps run alone: a sound system implementation without its audio thread,
// buses made from CreateBus replies, the command buffer the steps post into (decoded per message),
// a scene the test answers for, and the engine clock moved by the test.

#include "core/diag/EngineClock.h"
#include "sound/MessageBuffer.h"
#include "sound/SoundCommandPosting.h"
#include "sound/SoundSceneHooks.h"
#include "sound/SoundSystemImplementation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

void OnReplyCreateBus(void* owner, const uint8_t* payload);

namespace framestep
{
// The test's clock: a thousand ticks a second.
inline uint64_t gTicks = 1000;
inline uint64_t Clock()
{
    return gTicks;
}
inline void AdvanceSeconds(double seconds)
{
    gTicks += static_cast<uint64_t>(seconds * 1000.0 + 0.5);
}

struct PostedMessage
{
    Symbol mId;
    std::vector<uint8_t> mPayload;

    template <class T>
    T Field(size_t offset) const
    {
        T value{};
        EXPECT_LE(offset + sizeof(T), mPayload.size());
        if (offset + sizeof(T) <= mPayload.size())
            std::memcpy(&value, mPayload.data() + offset, sizeof(T));
        return value;
    }
};

class FrameStepTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gTicks = 1000;
        SetEngineClockSource(&Clock, 1000);
        mpImpl = std::make_unique<SoundSystem::Implementation>();
        SetCapacity(4096);
    }
    void TearDown() override
    {
        mpImpl.reset();
        GetSoundSceneHooks().scene = SoundSceneLayerHooks();
        SetEngineClockSource(nullptr, 0);
    }

    // The command buffer holds this many bytes from now on (emptied).
    void SetCapacity(uint64_t capacity)
    {
        mStorage.assign(capacity, 0);
        mBuffer.mpData = mStorage.data();
        mBuffer.mCapacity = capacity;
        mBuffer.mSize = 0;
    }
    // A fresh frame's posting.
    SoundCommandPosting Frame() { return SoundCommandPosting(&mBuffer); }
    // The messages posted since the last call, oldest first; the buffer is emptied.
    std::vector<PostedMessage> Taken()
    {
        std::vector<PostedMessage> out;
        Symbol id;
        for (const uint8_t* cursor = nullptr; mBuffer.Next(id, cursor);)
        {
            uint64_t size = 0;
            std::memcpy(&size, cursor - 8, sizeof(size));
            out.push_back({id, std::vector<uint8_t>(cursor, cursor + size)});
        }
        mBuffer.mSize = 0;
        return out;
    }
    // A bus as the audio thread reports it.
    SoundSystemInternal::MainThread::Bus& AddBus(const char* name, int32_t kind)
    {
        uint8_t payload[56] = {};
        std::memcpy(payload, name, std::strlen(name));
        std::memcpy(payload + 48, &kind, 4);
        OnReplyCreateBus(mpImpl.get(), payload);
        return mpImpl->mBuses[Symbol(name)];
    }

    std::unique_ptr<SoundSystem::Implementation> mpImpl;
    std::vector<uint8_t> mStorage;
    MessageBuffer mBuffer;
};

// A scene pointer the sound system only hands back to the queries.
inline Scene* TestScene()
{
    static int sScene;
    return reinterpret_cast<Scene*>(&sScene);
}
} // namespace framestep
