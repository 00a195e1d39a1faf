// The audio thread's sound cache against the FMOD stand-in: uses and keep-alive records, expiry by
// time and by preload batch, memory pressure, preloads choosing sample or stream by length, the
// revival of a sound let go while it opened, failed and out-of-memory opens, and banks by owner.

#include "AudioThreadTestSupport.h"
#include "EventChannelTestSupport.h"

#include "fmod/FmodLowLevel.h"
#include "fmod/FmodSound.h"
#include "fmod/FmodSoundState.h"
#include "fmod/FmodStudio.h"
#include "sound/AudioChannelGroupWalk.h"
#include "sound/AudioSoundCache.h"
#include "sound/AudioSoundCacheHandlers.h"
#include "sound/FmodFileHooks.h"
#include "support/ConsoleCapture.h"
#include "support/WaveFileBytes.h"

#include <chrono>
#include <thread>

using namespace SoundSystemInternal::AudioThread;

namespace
{
// A folder whose files open only once the test lets them: an open stays busy on FMOD's loader
// thread meanwhile (bounded, so that a failing test cannot hang the run).
class GatedFolderLocation : public TestFolderLocation
{
public:
    using TestFolderLocation::TestFolderLocation;
    Ptr<DataStream> Open(const Symbol& name, ResourceOpenMode mode, ResourceDisposition disposition) override
    {
        mbEntered.store(true);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
        while (!mbOpen.load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        return TestFolderLocation::Open(name, mode, disposition);
    }
    std::atomic<bool> mbEntered{false};
    std::atomic<bool> mbOpen{false};
};

class SoundCacheTest : public SteppedAudioThread
{
protected:
    void SetUp() override
    {
        SteppedAudioThread::SetUp();
        mFolder = std::make_unique<TempFolder>("sound_cache_test");
        // Silent waves at 1000 Hz: one frame a millisecond.
        std::ofstream(mFolder->mPath / "short.wav", std::ios::binary) << WaveSilenceBytes(1000, 200);
        std::ofstream(mFolder->mPath / "sample.wav", std::ios::binary) << WaveSilenceBytes(1000, 9999);
        std::ofstream(mFolder->mPath / "stream.wav", std::ios::binary) << WaveSilenceBytes(1000, 10000);
        std::ofstream(mFolder->mPath / "other.wav", std::ios::binary) << WaveSilenceBytes(1000, 100);
        fmodstandin::BankManifest manifest;
        manifest.entries.push_back({false, StudioTestProject::Guid(40), 1000, "event:/Cache/One"});
        std::ofstream(mFolder->mPath / "One.bank", std::ios::binary) << fmodstandin::WriteBankManifest(manifest);
        manifest.entries[0] = {false, StudioTestProject::Guid(41), 1000, "event:/Cache/Two"};
        std::ofstream(mFolder->mPath / "Two.bank", std::ios::binary) << fmodstandin::WriteBankManifest(manifest);
        mLocation = std::make_unique<TestFolderLocation>(mFolder->mPath, "<SoundCacheTest>");
        ASSERT_TRUE(Begin());
    }
    void TearDown() override
    {
        // FMOD's loader thread ends with the audio thread: only then may its locations go.
        SteppedAudioThread::TearDown();
        mLocation.reset();
        mGated.reset();
    }

    SoundKey Key(const char* name) const { return SoundKey{Symbol(name), Symbol("<SoundCacheTest>")}; }
    SoundCache& Cache() { return mState.mSoundCache; }

    // Lets the loader thread finish the open (bounded: a stuck open fails the test, not the run).
    SoundEntryState WaitWhileOpening(const SoundKey& key)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline)
        {
            const SoundCacheEntry* entry = Cache().FindEntry(key);
            if (entry == nullptr || entry->GetState() != SoundEntryState::Opening)
                break;
            std::this_thread::yield();
        }
        const SoundCacheEntry* entry = Cache().FindEntry(key);
        return entry == nullptr ? SoundEntryState::Released : entry->GetState();
    }

    // Steps until the preload queue is empty (bounded).
    void StepUntilPreloadsDone(const SoundCacheClock& clock)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!Cache().ArePreloadsDone() && std::chrono::steady_clock::now() < deadline)
        {
            Cache().Step(clock);
            std::this_thread::yield();
        }
        EXPECT_TRUE(Cache().ArePreloadsDone());
    }

    std::unique_ptr<TempFolder> mFolder;
    std::unique_ptr<TestFolderLocation> mLocation;
    std::unique_ptr<GatedFolderLocation> mGated;
};

TEST_F(SoundCacheTest, UsesAndKeepAliveRecordsCountOncePerHolder)
{
    const SoundKey key = Key("short.wav");
    Cache().Request(key, SoundRequestMode::Use, false, 0.0f, -1.0f, -1);
    ASSERT_EQ(WaitWhileOpening(key), SoundEntryState::Ready);
    EXPECT_EQ(Cache().FindEntry(key)->useCount, 1);
    EXPECT_NE(Cache().GetSound(key, false), nullptr);
    EXPECT_EQ(Cache().FindRecord(key), nullptr);

    // A preload's record holds one use however often it is asked again; its keep-until only grows.
    Cache().Request(key, SoundRequestMode::Preload, false, 1.0f, 5.0f, 3);
    Cache().Request(key, SoundRequestMode::Preload, false, 2.0f, 4.0f, 4);
    EXPECT_EQ(Cache().FindEntry(key)->useCount, 2);
    ASSERT_NE(Cache().FindRecord(key), nullptr);
    EXPECT_EQ(Cache().FindRecord(key)->keepUntil, 5.0f);
    EXPECT_EQ(Cache().FindRecord(key)->requestTime, 2.0f);
    EXPECT_EQ(Cache().FindRecord(key)->frame, 4);

    // The user lets go: the record still holds the sound.
    Cache().Release(key, true);
    EXPECT_EQ(Cache().FindEntry(key)->useCount, 1);
    Cache().Step({1.0f, 4});
    EXPECT_EQ(Cache().FindEntry(key)->GetState(), SoundEntryState::Ready);
    // Past its keep-until time the record goes, and with it the last use: released and erased.
    Cache().Step({6.0f, 4});
    EXPECT_EQ(Cache().FindRecord(key), nullptr);
    EXPECT_EQ(Cache().FindEntry(key), nullptr);
}

TEST_F(SoundCacheTest, RecordsExpireByTimeAndByPreloadBatch)
{
    struct Case
    {
        float keepUntil;
        int32_t frame;
        SoundCacheClock clock;
        bool kept;
    };
    const Case cases[] = {
        {-1.0f, 5, {100.0f, 5}, true},  // asked this batch
        {-1.0f, 5, {100.0f, 6}, true},  // asked last batch
        {-1.0f, 5, {100.0f, 7}, false}, // not asked for two batches
        {10.0f, 7, {10.0f, 7}, true},   // keep-until not yet passed
        {10.0f, 7, {10.5f, 7}, false},  // past its time though asked this batch
    };
    for (const Case& c : cases)
    {
        const SoundKey key = Key("short.wav");
        Cache().Request(key, SoundRequestMode::Preload, false, 0.0f, c.keepUntil, c.frame);
        ASSERT_EQ(WaitWhileOpening(key), SoundEntryState::Ready);
        Cache().Step(c.clock);
        EXPECT_EQ(Cache().FindRecord(key) != nullptr, c.kept) << c.keepUntil << " " << c.frame;
        EXPECT_EQ(Cache().FindEntry(key) != nullptr, c.kept) << c.keepUntil << " " << c.frame;
        Cache().Shutdown();
    }
}

// Steps that find nothing to expire skip the walk; a record written between them (an earlier
// batch, a keep-until that then passes) is still found by the next step that should drop it.
TEST_F(SoundCacheTest, RecordsWrittenBetweenQuietStepsStillExpire)
{
    const SoundKey lowered = Key("short.wav");
    const SoundKey timed = Key("other.wav");
    Cache().Request(lowered, SoundRequestMode::Preload, false, 0.0f, -1.0f, 7);
    Cache().Request(timed, SoundRequestMode::Preload, false, 0.0f, -1.0f, 7);
    ASSERT_EQ(WaitWhileOpening(lowered), SoundEntryState::Ready);
    ASSERT_EQ(WaitWhileOpening(timed), SoundEntryState::Ready);
    Cache().Step({1.0f, 7});
    Cache().Step({2.0f, 7});
    EXPECT_EQ(Cache().GetRecordCount(), 2u);
    Cache().Request(lowered, SoundRequestMode::Preload, false, 2.0f, -1.0f, 3);
    Cache().Request(timed, SoundRequestMode::Preload, false, 2.0f, 5.0f, 7);
    Cache().Step({4.0f, 7});
    EXPECT_EQ(Cache().FindRecord(lowered), nullptr);
    ASSERT_NE(Cache().FindRecord(timed), nullptr);
    Cache().Step({5.0f, 7});
    EXPECT_NE(Cache().FindRecord(timed), nullptr);
    Cache().Step({5.5f, 7});
    EXPECT_EQ(Cache().FindRecord(timed), nullptr);
}

TEST_F(SoundCacheTest, MemoryPressureDropsRecordsWithoutKeepUntilOnly)
{
    const SoundKey timeless = Key("short.wav");
    const SoundKey timed = Key("other.wav");
    Cache().Request(timeless, SoundRequestMode::Preload, false, 0.0f, -1.0f, 1);
    Cache().Request(timed, SoundRequestMode::Preload, false, 0.0f, 50.0f, 1);
    ASSERT_EQ(WaitWhileOpening(timeless), SoundEntryState::Ready);
    ASSERT_EQ(WaitWhileOpening(timed), SoundEntryState::Ready);
    Cache().Step({1.0f, 1});
    EXPECT_EQ(Cache().GetRecordCount(), 2u);
    SetFmodMemoryFailed();
    Cache().Step({1.0f, 1});
    EXPECT_EQ(Cache().FindRecord(timeless), nullptr);
    EXPECT_EQ(Cache().FindEntry(timeless), nullptr);
    EXPECT_NE(Cache().FindRecord(timed), nullptr);
    // The flag is spent: the next step keeps what is left.
    Cache().Request(timeless, SoundRequestMode::Preload, false, 0.0f, -1.0f, 1);
    ASSERT_EQ(WaitWhileOpening(timeless), SoundEntryState::Ready);
    Cache().Step({1.0f, 1});
    EXPECT_NE(Cache().FindRecord(timeless), nullptr);
}

TEST_F(SoundCacheTest, PreloadChoosesSampleOrStreamByLength)
{
    Cache().QueueSoundPreload(Key("stream.wav"), 2.0f, -1.0f, 1);
    Cache().QueueSoundPreload(Key("sample.wav"), 1.0f, -1.0f, 1);
    EXPECT_FALSE(Cache().ArePreloadsDone());
    StepUntilPreloadsDone({0.0f, 1});
    const SoundCacheEntry* sample = Cache().FindEntry(Key("sample.wav"));
    const SoundCacheEntry* stream = Cache().FindEntry(Key("stream.wav"));
    ASSERT_NE(sample, nullptr);
    ASSERT_NE(stream, nullptr);
    EXPECT_FALSE(sample->bStream); // exactly 9999 ms
    EXPECT_TRUE(stream->bStream);  // 10000 ms
    EXPECT_NE(Cache().FindRecord(Key("sample.wav")), nullptr);
    // A preload is no use: only its record holds the sound.
    EXPECT_EQ(WaitWhileOpening(Key("sample.wav")), SoundEntryState::Ready);
    EXPECT_EQ(sample->useCount, 1);
}

TEST_F(SoundCacheTest, APreloadOpensASampleUpTo9999MsAndAStreamFrom10000MsWithTheirModes)
{
    struct Case
    {
        const char* name;
        FMOD_MODE mode;
    };
    const Case cases[] = {{"sample.wav", 0x0A01020A}, {"stream.wav", 0x0A01008A}};
    for (const Case& c : cases)
        Cache().QueueSoundPreload(Key(c.name), 1.0f, -1.0f, 1);
    StepUntilPreloadsDone({0.0f, 1});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(WaitWhileOpening(Key(c.name)), SoundEntryState::Ready);
        FMOD::Sound* sound = Cache().FindEntry(Key(c.name))->pSound.load();
        const fmodstandin::SoundState* opened = fmodstandin::Find<fmodstandin::SoundState>(sound);
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->mode, c.mode);
    }
}

TEST_F(SoundCacheTest, PreloadOfMissingFileIsAbandoned)
{
    Cache().QueueSoundPreload(Key("nothing here.wav"), 0.0f, -1.0f, 1);
    StepUntilPreloadsDone({0.0f, 1});
    EXPECT_EQ(Cache().FindEntry(Key("nothing here.wav")), nullptr);
}

TEST_F(SoundCacheTest, SoundLetGoWhileOpeningIsRevivedWithoutReopening)
{
    const SoundKey key = Key("stream.wav");
    // Hold the loader thread's answer back: the sound stays busy until the test lets it finish.
    Cache().Request(key, SoundRequestMode::Use, false, 0.0f, -1.0f, -1);
    const SoundCacheEntry* entry = Cache().FindEntry(key);
    ASSERT_NE(entry, nullptr);
    FMOD::Sound* opened = entry->pSound.load();
    ASSERT_NE(opened, nullptr);
    FMOD_OPENSTATE openState = FMOD_OPENSTATE_READY;
    opened->getOpenState(&openState, nullptr, nullptr, nullptr);
    if (openState != FMOD_OPENSTATE_LOADING)
        GTEST_SKIP() << "the open finished before the release could catch it";
    Cache().Release(key, true);
    EXPECT_EQ(Cache().GetReleasingCount(), 1u);
    EXPECT_EQ(entry->GetState(), SoundEntryState::Releasing);
    Cache().Request(key, SoundRequestMode::Use, false, 0.0f, -1.0f, -1);
    EXPECT_EQ(Cache().GetReleasingCount(), 0u);
    EXPECT_EQ(Cache().FindEntry(key)->pSound.load(), opened);
}

TEST_F(SoundCacheTest, FailedOpensEndFailedOrUnloaded)
{
    struct Case
    {
        FMOD_RESULT injected;
        bool failed;
        bool unloaded;
    };
    const Case cases[] = {{FMOD_ERR_FILE_NOTFOUND, true, false}, {FMOD_ERR_MEMORY, false, true}};
    for (const Case& c : cases)
    {
        fmodstandin::InjectFailure("System::createSound", c.injected, 1);
        const SoundKey key = Key("short.wav");
        Cache().Request(key, SoundRequestMode::Use, false, 0.0f, -1.0f, -1);
        WaitWhileOpening(key);
        EXPECT_EQ(Cache().IsFailed(key), c.failed) << c.injected;
        EXPECT_EQ(Cache().IsUnloaded(key), c.unloaded) << c.injected;
        EXPECT_EQ(Cache().GetSound(key, false), nullptr);
        // The next request opens it again only when memory was what failed.
        Cache().Request(key, SoundRequestMode::Use, false, 0.0f, -1.0f, -1);
        EXPECT_EQ(WaitWhileOpening(key), c.unloaded ? SoundEntryState::Ready : SoundEntryState::Failed) << c.injected;
        Cache().Shutdown();
    }
}

TEST_F(SoundCacheTest, BanksLoadAndUnloadByOwner)
{
    const Symbol location("<SoundCacheTest>");
    const Symbol one("One.bank");
    const Symbol two("Two.bank");
    Cache().AddBankOwner(one, location, Symbol("scene A"));
    Cache().AddBankOwner(two, location, Symbol("scene A"));
    Cache().AddBankOwner(two, location, Symbol("scene B"));
    EXPECT_TRUE(Cache().AreBanksDirty());
    Cache().BankLoadStep();
    EXPECT_TRUE(Cache().TakeBanksChanged());
    FMOD::Studio::Bank* bankOne = Cache().GetBank(one, location);
    ASSERT_NE(bankOne, nullptr);
    EXPECT_TRUE(bankOne->isValid());
    ASSERT_NE(Cache().GetBank(two, location), nullptr);

    // Removing an owner from every bank: only the bank it alone owned goes.
    Cache().RemoveBankOwner(Symbol(), Symbol(), Symbol("scene A"));
    Cache().BankLoadStep();
    EXPECT_TRUE(Cache().TakeBanksChanged());
    EXPECT_FALSE(bankOne->isValid());
    EXPECT_EQ(Cache().GetBankCount(), 1u);
    EXPECT_TRUE(Cache().GetBank(two, location)->isValid());

    // The last owner gone, the bank unloads at the next bank-load step.
    Cache().RemoveBankOwner(two, location, Symbol("scene B"));
    FMOD::Studio::Bank* bankTwo = Cache().GetBank(two, location);
    EXPECT_TRUE(bankTwo->isValid());
    Cache().BankLoadStep();
    EXPECT_FALSE(bankTwo->isValid());
    EXPECT_EQ(Cache().GetBankCount(), 0u);
}

TEST_F(SoundCacheTest, BankThatFailsToLoadIsRetriedWhileDirty)
{
    const Symbol location("<SoundCacheTest>");
    fmodstandin::InjectFailure("Studio::System::loadBankFile", FMOD_ERR_FILE_BAD, 1);
    Cache().AddBankOwner(Symbol("One.bank"), location, Symbol("scene A"));
    Cache().BankLoadStep();
    EXPECT_EQ(Cache().GetBank(Symbol("One.bank"), location), nullptr);
    EXPECT_FALSE(Cache().TakeBanksChanged());
    Cache().AddBankOwner(Symbol("One.bank"), location, Symbol("scene B"));
    Cache().BankLoadStep();
    EXPECT_NE(Cache().GetBank(Symbol("One.bank"), location), nullptr);
}

TEST_F(SoundCacheTest, ShutdownWaitForABusySoundEndsAfterTwoSecondsAndSaysSo)
{
    mGated = std::make_unique<GatedFolderLocation>(mFolder->mPath, "<SoundCacheGate>");
    GatedFolderLocation& gated = *mGated;
    const SoundKey key{Symbol("short.wav"), Symbol("<SoundCacheGate>")};
    Cache().Request(key, SoundRequestMode::Use, false, 0.0f, -1.0f, -1);
    const auto entered = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (!gated.mbEntered.load() && std::chrono::steady_clock::now() < entered)
        std::this_thread::yield();
    ASSERT_TRUE(gated.mbEntered.load());
    ASSERT_EQ(Cache().FindEntry(key)->GetState(), SoundEntryState::Opening);

    ConsoleCapture console;
    const auto start = std::chrono::steady_clock::now();
    Cache().ReleaseAllForShutdown();
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    gated.mbOpen.store(true);
    EXPECT_GE(waited, kShutdownBusyWaitSeconds);
    EXPECT_LT(waited, kShutdownBusyWaitSeconds + 3.0);
    EXPECT_EQ(Cache().GetEntryCount(), 0u);
    const std::vector<std::string> lines = console.TextsOf("Sound");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("busy sound"), std::string::npos) << lines[0];
}

struct SoundCacheKeyPayload
{
    uint64_t name;
    uint64_t location;
};

// A length query posted as the main thread posts it; the answer arrives on this or a later pass.
struct PendingLength
{
    float seconds = -1.0f;
    ReplySlot slot{&seconds};
    bool Answered() const { return slot.load() == nullptr; }
};

class SoundCacheMessagesTest : public SoundCacheTest
{
protected:
    void PostLengthQuery(PendingLength& pending, const char* name, bool stream)
    {
        uint8_t payload[25] = {};
        const ReplySlot* address = &pending.slot;
        std::memcpy(payload, &address, 8);
        const SoundKey key = Key(name);
        const uint64_t fields[2] = {key.name.GetCRC(), key.location.GetCRC()};
        std::memcpy(payload + 8, fields, 16);
        payload[24] = stream ? 1 : 0;
        PostAndPass(true, "SoundLength", payload, sizeof(payload));
    }
    // Runs passes until the query is answered (bounded).
    void PassUntilAnswered(const PendingLength& pending)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!pending.Answered() && std::chrono::steady_clock::now() < deadline)
            SoundSystemInternal::AudioThread::RunAudioThreadPass(mState);
        ASSERT_TRUE(pending.Answered());
    }
    void PostBank(const char* message, Symbol bank, Symbol location, Symbol owner, bool immediate = true)
    {
        const uint64_t payload[3] = {bank.GetCRC(), location.GetCRC(), owner.GetCRC()};
        PostAndPass(immediate, message, payload, sizeof(payload));
    }
};

TEST_F(SoundCacheMessagesTest, SoundLengthAnswersOnceTheSoundOpens)
{
    struct Case
    {
        const char* name;
        bool stream;
        float seconds;
    };
    const Case cases[] = {{"short.wav", false, 0.2f}, {"stream.wav", true, 10.0f}, {"missing.wav", false, 0.0f}};
    for (const Case& c : cases)
    {
        PendingLength pending;
        PostLengthQuery(pending, c.name, c.stream);
        PassUntilAnswered(pending);
        EXPECT_FLOAT_EQ(pending.seconds, c.seconds) << c.name;
        // The query's use is given back: nothing keeps the sound open.
        const SoundCacheEntry* entry = Cache().FindEntry(Key(c.name));
        EXPECT_TRUE(entry == nullptr || entry->useCount == 0) << c.name;
        EXPECT_TRUE(mState.mLengthQueries.empty());
    }
}

TEST_F(SoundCacheMessagesTest, SoundLengthOfAFailedLoadAnswersAtOnce)
{
    fmodstandin::InjectFailure("System::createSound", FMOD_ERR_FILE_NOTFOUND, 1);
    Cache().Request(Key("short.wav"), SoundRequestMode::Use, false, 0.0f, -1.0f, -1);
    ASSERT_EQ(WaitWhileOpening(Key("short.wav")), SoundEntryState::Failed);
    PendingLength pending;
    PostLengthQuery(pending, "short.wav", false);
    EXPECT_TRUE(pending.Answered());
    EXPECT_EQ(pending.seconds, 0.0f);
    EXPECT_TRUE(mState.mLengthQueries.empty());
}

TEST_F(SoundCacheMessagesTest, PendingLengthQueryIsAnsweredWhenTheThreadEnds)
{
    PendingLength pending;
    PostLengthQuery(pending, "stream.wav", true);
    if (pending.Answered())
        GTEST_SKIP() << "the open finished within the pass";
    SoundSystemInternal::AudioThread::EndAudioThread(mState);
    mbBegun = false;
    EXPECT_TRUE(pending.Answered());
    EXPECT_EQ(pending.seconds, 0.0f);
}

struct AsyncLengthReplies
{
    std::vector<std::pair<Symbol, float>> answers;
};

void RecordAsyncLength(void* owner, const uint8_t* payload)
{
    uint64_t name = 0;
    float seconds = 0.0f;
    std::memcpy(&name, payload, 8);
    std::memcpy(&seconds, payload + 8, 4);
    static_cast<AsyncLengthReplies*>(owner)->answers.emplace_back(Symbol(name), seconds);
}

TEST_F(SoundCacheMessagesTest, AsyncLengthQueryAnswersByReply)
{
    AsyncLengthReplies replies;
    MessageHandlerTable table;
    const MessageHandlerRow rows[] = {{"AsyncSoundDataLengthResult", &RecordAsyncLength}};
    table.Register(&replies, rows);
    uint8_t payload[17] = {};
    const SoundKey key = Key("short.wav");
    const uint64_t fields[2] = {key.name.GetCRC(), key.location.GetCRC()};
    std::memcpy(payload, fields, 16);
    PostAndPass(false, "QueryAsyncSoundDataLength", payload, sizeof(payload));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (replies.answers.empty() && std::chrono::steady_clock::now() < deadline)
    {
        SoundSystemInternal::AudioThread::RunAudioThreadPass(mState);
        mReplyQueue.Dispatch(table);
    }
    ASSERT_EQ(replies.answers.size(), 1u);
    EXPECT_EQ(replies.answers[0].first, key.name);
    EXPECT_FLOAT_EQ(replies.answers[0].second, 0.2f);
}

TEST_F(SoundCacheMessagesTest, WaitForPreloadsWritesDoneOnlyWhenQueuesAreEmpty)
{
    std::atomic<bool> done{false};
    std::atomic<bool>* address = &done;
    const SoundKey key = Key("short.wav");
    uint8_t preload[28] = {};
    const uint64_t fields[2] = {key.name.GetCRC(), key.location.GetCRC()};
    std::memcpy(preload, fields, 16);
    const float keepUntil = -1.0f;
    const int32_t frame = 1;
    std::memcpy(preload + 20, &keepUntil, 4);
    std::memcpy(preload + 24, &frame, 4);
    // The preload queued, the wait in the same buffer: the queue is not empty yet.
    mState.mImmediateQueue.GetWriteBuffer()->Post(Symbol("QueueSoundDataForPreload"), preload, sizeof(preload));
    PostAndPass(true, "WaitForPreloads", &address, sizeof(address));
    EXPECT_FALSE(done.load());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done.load() && std::chrono::steady_clock::now() < deadline)
        PostAndPass(true, "WaitForPreloads", &address, sizeof(address));
    EXPECT_TRUE(done.load());
    EXPECT_NE(Cache().FindRecord(key), nullptr);
}

TEST_F(SoundCacheMessagesTest, BankMessagesLoadByOwnerAndUnloadEveryBankOfAnOwner)
{
    const Symbol location("<SoundCacheTest>");
    const Symbol one("One.bank");
    const Symbol two("Two.bank");
    PostBank("LoadEventBank", one, location, Symbol("scene"));
    PostBank("LoadEventBank", two, location, Symbol("scene"));
    PostBank("LoadDialogSoundBank", two, location, Symbol());
    ASSERT_NE(Cache().GetBank(one, location), nullptr);
    ASSERT_NE(Cache().GetBank(two, location), nullptr);
    // The next pass's cache step rebuilds the catalogue with the banks' events.
    SoundSystemInternal::AudioThread::RunAudioThreadPass(mState);
    const Symbol eventOne = SoundSystemInternal::AudioThread::KeyFromPath(mState, Symbol("/Cache/One"));
    EXPECT_NE(eventOne.GetCRC(), 0u);

    // UnloadEventBank {0, 0, owner}: the owner leaves every bank; the dialog owner keeps "Two".
    FMOD::Studio::Bank* bankOne = Cache().GetBank(one, location);
    PostBank("UnloadEventBank", Symbol(), Symbol(), Symbol("scene"));
    EXPECT_FALSE(bankOne->isValid());
    EXPECT_EQ(Cache().GetBank(one, location), nullptr);
    EXPECT_NE(Cache().GetBank(two, location), nullptr);
    SoundSystemInternal::AudioThread::RunAudioThreadPass(mState);
    EXPECT_EQ(SoundSystemInternal::AudioThread::KeyFromPath(mState, Symbol("/Cache/One")).GetCRC(), 0u);

    PostBank("UnloadDialogSoundBank", two, location, Symbol());
    EXPECT_EQ(Cache().GetBankCount(), 0u);
}

TEST_F(SoundCacheMessagesTest, UnloadEventBankByNameOnlyLeavesTheFirstBankOfThatName)
{
    const Symbol one("One.bank");
    PostBank("LoadEventBank", one, Symbol("<SoundCacheTest>"), Symbol("scene"));
    PostBank("LoadEventBank", one, Symbol("<Elsewhere>"), Symbol("scene"));
    PostBank("UnloadEventBank", one, Symbol(), Symbol("scene"));
    EXPECT_EQ(Cache().GetBankCount(), 1u);
}

TEST_F(SoundCacheMessagesTest, UnloadSoundDataGivesAUseBackWithoutUnloading)
{
    const SoundKey key = Key("short.wav");
    Cache().Request(key, SoundRequestMode::Use, false, 0.0f, -1.0f, -1);
    ASSERT_EQ(WaitWhileOpening(key), SoundEntryState::Ready);
    const uint64_t payload[2] = {key.name.GetCRC(), key.location.GetCRC()};
    PostAndPass(false, "UnloadSoundData", payload, sizeof(payload));
    ASSERT_NE(Cache().FindEntry(key), nullptr);
    EXPECT_EQ(Cache().FindEntry(key)->useCount, 0);
    EXPECT_EQ(Cache().FindEntry(key)->GetState(), SoundEntryState::Ready);
}

TEST_F(SoundCacheTest, FlushMovedSoundsLetsGoOfSoundsNoLongerSeenWhereTheyOpened)
{
    // "moved.wav" opens from a second folder, then a patch makes the first folder the one that holds it.
    TempFolder otherFolder("sound_cache_moved");
    std::ofstream(otherFolder.mPath / "moved.wav", std::ios::binary) << WaveSilenceBytes(1000, 100);
    auto other = std::make_unique<TestFolderLocation>(otherFolder.mPath, "<SoundCacheMoved>");
    const SoundKey moved{Symbol("moved.wav"), Symbol("<SoundCacheMoved>")};
    const SoundKey stays = Key("short.wav");
    Cache().Request(moved, SoundRequestMode::Use, false, 0.0f, -1.0f, -1);
    Cache().Request(stays, SoundRequestMode::Use, false, 0.0f, -1.0f, -1);
    ASSERT_EQ(WaitWhileOpening(moved), SoundEntryState::Ready);
    ASSERT_EQ(WaitWhileOpening(stays), SoundEntryState::Ready);

    Cache().FlushMovedSounds();
    EXPECT_EQ(Cache().FindEntry(moved)->GetState(), SoundEntryState::Ready);

    std::filesystem::remove(otherFolder.mPath / "moved.wav");
    std::ofstream(mFolder->mPath / "moved.wav", std::ios::binary) << WaveSilenceBytes(1000, 100);
    Cache().FlushMovedSounds();
    ASSERT_NE(Cache().FindEntry(moved), nullptr);
    EXPECT_EQ(Cache().FindEntry(moved)->GetState(), SoundEntryState::Released);
    EXPECT_EQ(Cache().GetSound(moved, false), nullptr);
    EXPECT_EQ(Cache().FindEntry(stays)->GetState(), SoundEntryState::Ready);
    Cache().Step({0.0f, 0});
    EXPECT_EQ(Cache().FindEntry(moved), nullptr);
    EXPECT_NE(Cache().FindEntry(stays), nullptr);
}

TEST_F(SoundCacheTest, ShutdownStopsEveryChannelPlayingACachedSoundFirst)
{
    const SoundKey key = Key("short.wav");
    const SoundKey otherKey = Key("other.wav");
    Cache().Request(key, SoundRequestMode::Use, false, 0.0f, -1.0f, -1);
    ASSERT_EQ(WaitWhileOpening(key), SoundEntryState::Ready);
    FMOD::System* lowLevel = mState.mpLowLevel;
    ASSERT_NE(lowLevel, nullptr);
    FMOD::ChannelGroup* master = nullptr;
    FMOD::ChannelGroup* outer = nullptr;
    FMOD::ChannelGroup* inner = nullptr;
    ASSERT_EQ(lowLevel->getMasterChannelGroup(&master), FMOD_OK);
    ASSERT_EQ(lowLevel->createChannelGroup("outer", &outer), FMOD_OK);
    ASSERT_EQ(lowLevel->createChannelGroup("inner", &inner), FMOD_OK);
    ASSERT_EQ(master->addGroup(outer, true), FMOD_OK);
    ASSERT_EQ(outer->addGroup(inner, true), FMOD_OK);
    FMOD::Sound* sound = Cache().GetSound(key, false);
    FMOD::Channel* inMaster = nullptr;
    FMOD::Channel* inInner = nullptr;
    ASSERT_EQ(lowLevel->playSound(sound, nullptr, true, &inMaster), FMOD_OK);
    ASSERT_EQ(lowLevel->playSound(sound, inner, true, &inInner), FMOD_OK);

    // The walk alone: only the channels of that sound stop, however deep their group.
    FMOD::Sound* unrelated = nullptr;
    Cache().Request(otherKey, SoundRequestMode::Use, false, 0.0f, -1.0f, -1);
    ASSERT_EQ(WaitWhileOpening(otherKey), SoundEntryState::Ready);
    unrelated = Cache().GetSound(otherKey, false);
    FMOD::Channel* bystander = nullptr;
    ASSERT_EQ(lowLevel->playSound(unrelated, inner, true, &bystander), FMOD_OK);
    EXPECT_EQ(StopChannelsPlayingSound(master, nullptr), 0);
    EXPECT_EQ(StopChannelsPlayingSound(nullptr, sound), 0);
    ASSERT_EQ(lowLevel->playSound(sound, outer, true, &inMaster), FMOD_OK);
    EXPECT_EQ(StopChannelsPlayingSound(outer, sound), 2);
    bool playing = true;
    inInner->isPlaying(&playing);
    EXPECT_FALSE(playing);
    bystander->isPlaying(&playing);
    EXPECT_TRUE(playing);

    // The shutdown: no channel is left playing a released sound, before any block is rendered.
    ASSERT_EQ(lowLevel->playSound(sound, inner, true, &inInner), FMOD_OK);
    Cache().ReleaseAllForShutdown();
    inInner->isPlaying(&playing);
    EXPECT_FALSE(playing);
    bystander->isPlaying(&playing);
    EXPECT_FALSE(playing);
    EXPECT_EQ(Cache().GetEntryCount(), 0u);
}

TEST_F(SoundCacheTest, PreloadEventFoldersFreesItsListsAndDrainingGoesOn)
{
    auto* first = new EventFolderList{Symbol("event:/Music")};
    auto* second = new EventFolderList{Symbol("event:/Voices"), Symbol("event:/Ambience")};
    uint8_t folders[16];
    std::memcpy(folders, &first, 8);
    std::memcpy(folders + 8, &second, 8);
    const SoundKey key = Key("short.wav");
    uint8_t preload[28] = {};
    const uint64_t fields[2] = {key.name.GetCRC(), key.location.GetCRC()};
    std::memcpy(preload, fields, 16);
    const float keepUntil = -1.0f;
    std::memcpy(preload + 20, &keepUntil, 4);
    mState.mCommandQueue.GetWriteBuffer()->Post(Symbol("PreloadEventFolders"), folders, sizeof(folders));
    mState.mCommandQueue.GetWriteBuffer()->Post(Symbol("QueueSoundDataForPreload"), preload, sizeof(preload));
    ASSERT_TRUE(mState.mCommandQueue.Flush());
    mState.mWakeEvent.Set();
    SoundSystemInternal::AudioThread::ProcessMessages(mState);
    // The message after it was handled too: a message without a handler would have ended the buffer.
    EXPECT_EQ(Cache().GetPreloadCount(), 1u);
}

// The sample data loading state of a catalogued event, once it settled (its wave decodes on FMOD's
// loader thread; bounded so that a failing test cannot hang the run).
int32_t SettledSampleLoadingState(FMOD::Studio::EventDescription& event)
{
    int32_t state = FMOD_STUDIO_LOADING_STATE_ERROR;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do
    {
        EXPECT_EQ(event.getSampleLoadingState(&state), FMOD_OK);
        if (state != FMOD_STUDIO_LOADING_STATE_LOADING)
            break;
        std::this_thread::yield();
    } while (std::chrono::steady_clock::now() < deadline);
    return state;
}

// An event preload loads the event's sample data once, however often it is asked; the record keeps
// it until the record expires, which gives the load back. A preload without a frame loads it and
// keeps no record.
TEST_F(EventChannels, EventPreloadsHoldTheEventsSampleDataWhileTheirRecordLives)
{
    SoundCache& cache = mState.mSoundCache;
    struct Event
    {
        uint32_t id;
        Symbol key;
        FMOD::Studio::EventDescription* description;
    };
    Event events[2] = {{eEventTest_OneShot, Symbol(), nullptr}, {eEventTest_Looping, Symbol(), nullptr}};
    for (Event& event : events)
    {
        const FMOD_GUID guid = EventTestGuid(event.id);
        event.key = Symbol(FormatGuidText(guid));
        ASSERT_EQ(mState.mpStudio->getEventByID(&guid, &event.description), FMOD_OK);
        ASSERT_EQ(SettledSampleLoadingState(*event.description), FMOD_STUDIO_LOADING_STATE_UNLOADED);
    }

    cache.QueueEventPreload(events[0].key, 0.0f, 5.0f, 3);
    cache.QueueEventPreload(events[0].key, 0.5f, 2.0f, 3);
    cache.QueueEventPreload(events[1].key, 0.0f, -1.0f, -1);
    cache.QueueEventPreload(Symbol("{not catalogued}"), 0.0f, 5.0f, 3);
    cache.Step(SoundCacheClock{0.0f, 3});
    EXPECT_TRUE(cache.ArePreloadsDone());
    ASSERT_NE(cache.FindEventRecord(events[0].key), nullptr);
    EXPECT_EQ(cache.FindEventRecord(events[0].key)->keepUntil, 5.0f);
    EXPECT_EQ(cache.FindEventRecord(events[1].key), nullptr);
    EXPECT_EQ(cache.FindEventRecord(Symbol("{not catalogued}")), nullptr);
    EXPECT_EQ(SettledSampleLoadingState(*events[0].description), FMOD_STUDIO_LOADING_STATE_LOADED);
    EXPECT_EQ(SettledSampleLoadingState(*events[1].description), FMOD_STUDIO_LOADING_STATE_LOADED);

    cache.Step(SoundCacheClock{4.0f, 3});
    EXPECT_EQ(SettledSampleLoadingState(*events[0].description), FMOD_STUDIO_LOADING_STATE_LOADED);
    // Past its keep-until time: the record goes and with it the only load.
    cache.Step(SoundCacheClock{6.0f, 3});
    EXPECT_EQ(cache.FindEventRecord(events[0].key), nullptr);
    EXPECT_EQ(SettledSampleLoadingState(*events[0].description), FMOD_STUDIO_LOADING_STATE_UNLOADED);
    EXPECT_EQ(SettledSampleLoadingState(*events[1].description), FMOD_STUDIO_LOADING_STATE_LOADED);
}
} // namespace
