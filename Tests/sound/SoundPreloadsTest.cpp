// Preload payloads and the bounded wait for the audio thread's preloads.

#include "sound/MessageQueue.h"
#include "sound/SoundPreloads.h"

#include "core/diag/EngineClock.h"
#include "core/thread/SyncEvent.h"
#include "support/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace
{
template <class T>
T ReadPreloadField(const uint8_t* payload, size_t offset)
{
    T value;
    std::memcpy(&value, payload + offset, sizeof(value));
    return value;
}

TEST(SoundPreloadPayloads, SoundDataAndEventPreloadsLayTheirFieldsWhereTheAudioThreadReadsThem)
{
    uint8_t data[kSoundDataPreloadPayloadSize];
    std::memset(data, 0xCD, sizeof(data));
    EncodeSoundDataPreload(data, Symbol("door.wav"), Symbol("<Data>"), {7, 1.5f, -1.0f});
    EXPECT_EQ(ReadPreloadField<uint64_t>(data, 0), Symbol("door.wav").GetCRC());
    EXPECT_EQ(ReadPreloadField<uint64_t>(data, 8), Symbol("<Data>").GetCRC());
    EXPECT_EQ(ReadPreloadField<float>(data, 16), 1.5f);
    EXPECT_EQ(ReadPreloadField<float>(data, 20), -1.0f);
    EXPECT_EQ(ReadPreloadField<int32_t>(data, 24), 7);
    EXPECT_EQ(ReadPreloadField<int32_t>(data, 28), 0); // padding

    uint8_t event[kSoundEventPreloadPayloadSize];
    std::memset(event, 0xCD, sizeof(event));
    EncodeSoundEventPreload(event, Symbol("{guid}"), {3, 2.0f, 9.0f});
    EXPECT_EQ(ReadPreloadField<uint64_t>(event, 0), Symbol("{guid}").GetCRC());
    EXPECT_EQ(ReadPreloadField<float>(event, 8), 2.0f);
    EXPECT_EQ(ReadPreloadField<float>(event, 12), 9.0f);
    EXPECT_EQ(ReadPreloadField<int32_t>(event, 16), 3);
    EXPECT_EQ(ReadPreloadField<int32_t>(event, 20), 0);
}

// Each read of this clock moves it on by 100 ms, so that a wait's time limit passes after a few
// rounds whatever the machine's speed.
std::atomic<uint64_t> gPreloadTestNow{0};
uint64_t SteppingPreloadClock()
{
    return gPreloadTestNow.fetch_add(100) + 100;
}

// The audio thread's side: answers "not done" (writes nothing) to the first questions, then done.
struct PreloadAnswerer
{
    int notDoneAnswers = 0;
    std::atomic<int> questions{0};
    std::atomic<const std::atomic<bool>*> lastAddress{nullptr};
};

void AnswerPreloadQuestion(void* owner, const uint8_t* payload)
{
    auto* answerer = static_cast<PreloadAnswerer*>(owner);
    std::atomic<bool>* done = nullptr;
    std::memcpy(&done, payload, sizeof(done));
    answerer->lastAddress = done;
    if (answerer->questions.fetch_add(1) >= answerer->notDoneAnswers)
        done->store(true);
}

constexpr MessageHandlerRow kPreloadAnswerRows[] = {{"WaitForPreloads", &AnswerPreloadQuestion}};

class SoundPreloadWait : public ::testing::Test
{
protected:
    void SetUp() override { mHandlers.Register(&mAnswerer, kPreloadAnswerRows); }
    void TearDown() override
    {
        mStop = true;
        if (mConsumer.joinable())
            mConsumer.join();
        SetEngineClockSource(nullptr, 0);
    }
    void StartAudioSide()
    {
        mConsumer = std::thread([this] {
            while (!mStop.load())
            {
                mQueue.Dispatch(mHandlers);
                std::this_thread::yield();
            }
        });
    }

    PreloadAnswerer mAnswerer;
    MessageHandlerTable mHandlers;
    MessageQueue mQueue{1024, false};
    SyncEvent mWake;
    std::atomic<bool> mDone{true};
    std::atomic<bool> mStop{false};
    std::thread mConsumer;
};

TEST_F(SoundPreloadWait, NothingQueuedReturnsDoneAfterOneQuestion)
{
    StartAudioSide();
    EXPECT_TRUE(WaitForPreloadsOver(mQueue, &mWake, mDone));
    EXPECT_GE(mAnswerer.questions.load(), 1);
    EXPECT_EQ(mAnswerer.lastAddress.load(), &mDone);
}

TEST_F(SoundPreloadWait, AsksAgainUntilTheAudioThreadAnswersDone)
{
    mAnswerer.notDoneAnswers = 3;
    StartAudioSide();
    EXPECT_TRUE(WaitForPreloadsOver(mQueue, &mWake, mDone));
    // A further question may be on its way when the answer arrives.
    EXPECT_GE(mAnswerer.questions.load(), 4);
}

TEST_F(SoundPreloadWait, AnAudioThreadThatNeverAnswersEndsTheWaitAfterTwoSecondsWithALine)
{
    gPreloadTestNow = 0;
    SetEngineClockSource(&SteppingPreloadClock, 1000);
    ConsoleCapture console;
    EXPECT_FALSE(WaitForPreloadsOver(mQueue, &mWake, mDone)); // an earlier answer does not count
    EXPECT_GE(gPreloadTestNow.load(), kPreloadWaitMilliseconds);
    EXPECT_LT(gPreloadTestNow.load(), kPreloadWaitMilliseconds + 1000);
    EXPECT_EQ(console.TextsOf("Sound").size(), 1u);
    // One question handed over and at most one more waiting: nothing piled up.
    MessageBuffer* published = mQueue.TakePublished();
    ASSERT_NE(published, nullptr);
    EXPECT_EQ(published->mSize, MessageBuffer::kHeaderSize + 8);
    EXPECT_LE(mQueue.GetWriteBuffer()->mSize, MessageBuffer::kHeaderSize + 8);
}
} // namespace
