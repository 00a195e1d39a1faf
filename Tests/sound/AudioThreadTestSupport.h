#pragma once

// An audio thread run pass by pass on the test's own thread: the engine clock is the test's, the
// replies go to a queue the test reads, and messages are posted as the main thread posts them.

#include "core/diag/EngineClock.h"
#include "fmod/FmodBankManifest.h"
#include "fmod/FmodFailureInjection.h"
#include "sound/AudioThreadState.h"
#include "sound/MessageRoundTrip.h"
#include "support/TestFolderLocation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// The test's clock: a million ticks a second, moved by the test.
inline std::atomic<uint64_t> gAudioTestTicks{1000000};
inline uint64_t AudioTestClock()
{
    return gAudioTestTicks.load();
}
inline void AdvanceAudioTestClock(double seconds)
{
    gAudioTestTicks.fetch_add(static_cast<uint64_t>(seconds * 1000000.0));
}

// What the audio thread replied: InitComplete's bytes and each CreateBus.
struct AudioReplies
{
    struct CreatedBus
    {
        std::string name;
        Symbol key;
        Symbol parent;
        int32_t kind = 0;
        bool lowPass = false;
        bool highPass = false;
    };
    std::vector<uint8_t> initComplete;
    std::vector<CreatedBus> buses;
};

inline void RecordInitComplete(void* owner, const uint8_t* payload)
{
    static_cast<AudioReplies*>(owner)->initComplete.assign(payload, payload + 3);
}

inline void RecordCreateBus(void* owner, const uint8_t* payload)
{
    AudioReplies::CreatedBus bus;
    bus.name.assign(reinterpret_cast<const char*>(payload), strnlen(reinterpret_cast<const char*>(payload), 32));
    uint64_t key = 0;
    uint64_t parent = 0;
    std::memcpy(&key, payload + 32, 8);
    std::memcpy(&parent, payload + 40, 8);
    std::memcpy(&bus.kind, payload + 48, 4);
    bus.key = Symbol(key);
    bus.parent = Symbol(parent);
    bus.lowPass = payload[52] != 0;
    bus.highPass = payload[53] != 0;
    static_cast<AudioReplies*>(owner)->buses.push_back(bus);
}

inline constexpr MessageHandlerRow kAudioTestReplyRows[] = {{"InitComplete", &RecordInitComplete},
                                                            {"CreateBus", &RecordCreateBus}};

// A Studio project of manifest banks in a folder location: the master bank lists events, a snapshot,
// a language event, a path outside the catalogues and the buses given.
struct StudioTestProject
{
    explicit StudioTestProject(const std::vector<std::string>& busPaths, bool withStrings = true)
    {
        // A folder of this process's own: the test shards run side by side.
        folder = std::make_unique<TempFolder>("studio_test_project");
        fmodstandin::BankManifest manifest;
        manifest.entries.push_back({false, Guid(1), 2500, "event:/Music/Theme"});
        manifest.entries.push_back({false, Guid(2), 0, "snapshot:/Pause"});
        manifest.entries.push_back({false, Guid(3), 1200, "event:/Langs/en/line1"});
        manifest.entries.push_back({false, Guid(4), 10, "parameter:/Elsewhere"});
        uint32_t n = 10;
        for (const std::string& path : busPaths)
            manifest.entries.push_back({true, Guid(n++), 0, path});
        std::ofstream(folder->mPath / "Master Bank.bank", std::ios::binary) << fmodstandin::WriteBankManifest(manifest);
        if (withStrings)
            std::ofstream(folder->mPath / "Master Bank.strings.bank", std::ios::binary) << "strings of another tool";
        location = std::make_unique<TestFolderLocation>(folder->mPath, "<StudioProject>");
    }
    ~StudioTestProject() { location.reset(); }
    static FMOD_GUID Guid(uint32_t n)
    {
        FMOD_GUID guid;
        guid.Data1 = 0xABC00000u + n;
        guid.Data4[7] = static_cast<uint8_t>(n);
        return guid;
    }
    Symbol Location() const { return Symbol("<StudioProject>"); }

    std::unique_ptr<TempFolder> folder;
    std::unique_ptr<TestFolderLocation> location;
};

class SteppedAudioThread : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetEngineClockSource(&AudioTestClock, 1000000);
        fmodstandin::ClearInjectedFailures();
        mReplyHandlers.Register(&mReplies, kAudioTestReplyRows);
        mState.mpReplyQueue = &mReplyQueue;
    }
    void TearDown() override
    {
        if (mbBegun)
            SoundSystemInternal::AudioThread::EndAudioThread(mState);
        fmodstandin::ClearInjectedFailures();
        SetEngineClockSource(nullptr, 0);
    }

    bool Begin(Symbol master = Symbol(), Symbol strings = Symbol())
    {
        mbBegun = SoundSystemInternal::AudioThread::BeginAudioThread(mState, master, strings);
        mReplyQueue.Dispatch(mReplyHandlers);
        return mbBegun;
    }

    // Posts one message as the main thread does and runs one pass that handles it.
    void PostAndPass(bool immediate, const char* message, const void* payload, uint64_t size)
    {
        MessageQueue& queue = immediate ? mState.mImmediateQueue : mState.mCommandQueue;
        queue.GetWriteBuffer()->Post(Symbol(message), payload, size);
        ASSERT_TRUE(queue.Flush());
        mState.mWakeEvent.Set();
        SoundSystemInternal::AudioThread::RunAudioThreadPass(mState);
    }

    // A round trip answered by one pass on this thread.
    template <class Result>
    Result AskAndPass(const char* message, const void* fields, uint64_t size, Result initial)
    {
        Result result = initial;
        ReplySlot slot{&result};
        uint8_t payload[72] = {};
        const ReplySlot* address = &slot;
        std::memcpy(payload, &address, 8);
        if (size != 0)
            std::memcpy(payload + 8, fields, size);
        PostAndPass(true, message, payload, 8 + size);
        EXPECT_EQ(slot.load(), nullptr) << "the handler did not answer";
        return result;
    }

    template <class T>
    T& BusNamed(const char* name)
    {
        auto it = mState.mBuses.find(Symbol(name));
        EXPECT_NE(it, mState.mBuses.end()) << name;
        return static_cast<T&>(*it->second);
    }

    SoundSystemInternal::AudioThread::State mState;
    MessageQueue mReplyQueue{81920, false};
    MessageHandlerTable mReplyHandlers;
    AudioReplies mReplies;
    bool mbBegun = false;
};
