// The asynchronous load queue without workers (the read runs on the queueing thread), so every
// step is decided by the test: merging, children before parents, the finishing budget on the game
// clock, failures, and the record's flags.

#include <gtest/gtest.h>

#include "AsyncLoadTestSupport.h"
#include "resources/async/AsyncLoadHooks.h"
#include "resources/async/AsyncLoadRequest.h"
#include "resources/async/AsyncLoadingOfHandleComplete.h"

#include <cmath>
#include <string>

namespace
{
using Info = HandleObjectInfo;

TEST_F(AsyncLoadTest, QueueingARecordTwiceMergesIntoOneRequest)
{
    mpLocation->Write("merge.adoc", 1);
    HandleBase handle = Doc("merge.adoc");
    Info* record = handle.GetHandleObjectInfo();
    const float now = FrameTimer::GetGameClock();

    ASSERT_TRUE(Queue(handle, 5.0f, 0));
    AsyncLoadRequest* request = record->mpAsyncRequest;
    ASSERT_NE(request, nullptr);
    EXPECT_FLOAT_EQ(request->mTime, now + 5.0f);

    struct Step
    {
        float offset;
        int32_t priority;
        float expectedTime;
        int32_t expectedPriority;
    };
    const Step steps[] = {
        {8.0f, 1, 5.0f, 1},  // later time, higher priority: the priority rises only
        {2.0f, -1, 2.0f, 1}, // earlier time, lower priority: the time moves only
        {3.0f, 0, 2.0f, 1},  // neither: nothing changes
    };
    for (const Step& s : steps)
    {
        EXPECT_TRUE(Queue(handle, s.offset, s.priority));
        EXPECT_EQ(record->mpAsyncRequest, request) << s.offset;
        EXPECT_FLOAT_EQ(request->mTime, now + s.expectedTime) << s.offset;
        EXPECT_EQ(request->mPriority, s.expectedPriority) << s.offset;
    }
    EXPECT_FLOAT_EQ(record->mRequestedLoadTime, now + 2.0f);
    EXPECT_EQ(mpQueue->GetReadyCount(), 1);
    EXPECT_EQ(gAsyncDocs.mReads.load(), 1);

    EXPECT_EQ(UpdateOnce(), 1u);
    EXPECT_FALSE(record->HasAsyncRequest());
    ASSERT_NE(ObjectOf(handle), nullptr);
    EXPECT_EQ(ObjectOf(handle)->mValue, 1);
    EXPECT_TRUE(record->IsLoaded());
}

// A document read by a queued request, or loaded at once, is given the name its location keeps for it
// before it is read.
TEST_F(AsyncLoadTest, ALoadedObjectCarriesItsResourcesName)
{
    mpLocation->Write("Queued_Name.adoc", 1);
    mpLocation->Write("Direct_Name.adoc", 2);
    HandleBase queued = Doc("queued_name.adoc");
    ASSERT_TRUE(Queue(queued, 0.0f));
    EXPECT_EQ(UpdateOnce(), 1u);
    ASSERT_NE(ObjectOf(queued), nullptr);
    EXPECT_STREQ(ObjectOf(queued)->mName.c_str(), "Queued_Name.adoc");

    HandleBase direct = Doc("direct_name.adoc");
    ASSERT_TRUE(direct.GetHandleObjectInfo()->Load(nullptr));
    ASSERT_NE(ObjectOf(direct), nullptr);
    EXPECT_STREQ(ObjectOf(direct)->mName.c_str(), "Direct_Name.adoc");
}

TEST_F(AsyncLoadTest, ChildrenReadFromInsideALoadFinishBeforeTheirParents)
{
    mpLocation->Write("grandchild.adoc", 3);
    mpLocation->Write("child.adoc", 2, "grandchild.adoc");
    mpLocation->Write("parent.adoc", 1, "child.adoc");
    HandleBase parent = Doc("parent.adoc");
    // Due in five seconds: the budget finishes one request per call, so the order is visible.
    ASSERT_TRUE(Queue(parent, 5.0f));
    HandleBase child = Doc("child.adoc");
    HandleBase grandchild = Doc("grandchild.adoc");
    ASSERT_TRUE(child.GetHandleObjectInfo()->HasAsyncRequest());
    ASSERT_TRUE(grandchild.GetHandleObjectInfo()->HasAsyncRequest());
    EXPECT_LT(grandchild.GetHandleObjectInfo()->mpAsyncRequest->mTime,
              child.GetHandleObjectInfo()->mpAsyncRequest->mTime);
    EXPECT_LT(child.GetHandleObjectInfo()->mpAsyncRequest->mTime, parent.GetHandleObjectInfo()->mpAsyncRequest->mTime);

    for (int call = 0; call < 3; ++call)
        EXPECT_EQ(UpdateOnce(), 1u) << call;
    EXPECT_EQ(gAsyncDocs.mFinished, (std::vector<int32_t>{3, 2, 1}));
    EXPECT_EQ(UpdateOnce(), 0u);
    for (const HandleBase* handle : {&parent, &child, &grandchild})
    {
        EXPECT_TRUE(handle->GetHandleObjectInfo()->IsLoaded());
        EXPECT_FALSE(handle->GetHandleObjectInfo()->HasAsyncRequest());
    }
    EXPECT_EQ(ObjectOf(parent)->mChild.GetHandleObjectInfo(), child.GetHandleObjectInfo());
    EXPECT_EQ(mpQueue->GetPendingCount(), 0);
}

TEST_F(AsyncLoadTest, ResourcesThatReferToEachOtherStillFinish)
{
    mpLocation->Write("ping.adoc", 1, "pong.adoc");
    mpLocation->Write("pong.adoc", 2, "ping.adoc");
    HandleBase ping = Doc("ping.adoc");
    ASSERT_TRUE(Queue(ping, 0.0f));
    mpQueue->UpdateAsyncLoads();
    EXPECT_EQ(gAsyncDocs.mFinished, (std::vector<int32_t>{2, 1}));
    EXPECT_TRUE(ping.GetHandleObjectInfo()->IsLoaded());
    EXPECT_FALSE(ping.GetHandleObjectInfo()->HasAsyncRequest());
    EXPECT_EQ(mpQueue->GetPendingCount(), 0);
}

TEST_F(AsyncLoadTest, TheFinishingBudgetFollowsTheSlackOnTheGameClock)
{
    struct Case
    {
        int32_t count;
        float offset;
        size_t firstCall;
    };
    // At least one per call; all that are due within a second; else about count / (slack x 20).
    const Case cases[] = {
        {10, 5.0f, 1}, {10, 0.5f, 10}, {10, 0.0f, 10}, {100, 2.0f, 3}, {100, -3.0f, 100},
    };
    int32_t serial = 0;
    for (const Case& c : cases)
    {
        std::vector<HandleBase> handles;
        for (int32_t i = 0; i < c.count; ++i)
        {
            const std::string name = "budget" + std::to_string(serial++) + ".adoc";
            mpLocation->Write(name.c_str(), i);
            handles.push_back(Doc(name.c_str()));
            ASSERT_TRUE(Queue(handles.back(), c.offset));
        }
        EXPECT_EQ(mpQueue->GetReadyCount(), c.count);
        EXPECT_EQ(UpdateOnce(), c.firstCall) << c.count << " due in " << c.offset;
        // As the game clock reaches them, the rest is finished.
        FrameTimer::Advance(c.offset);
        EXPECT_EQ(UpdateOnce(), static_cast<size_t>(c.count) - c.firstCall) << c.count << " due in " << c.offset;
        EXPECT_EQ(mpQueue->GetReadyCount(), 0);
    }
}

TEST_F(AsyncLoadTest, ReadyRequestsFinishEarliestFirstButTheHeldOneIsNotDisplaced)
{
    const float offsets[] = {0.3f, 0.1f, 0.2f, 0.05f};
    std::vector<HandleBase> handles;
    for (int32_t i = 0; i < 4; ++i)
    {
        const std::string name = "order" + std::to_string(i) + ".adoc";
        mpLocation->Write(name.c_str(), i);
        handles.push_back(Doc(name.c_str()));
        ASSERT_TRUE(Queue(handles.back(), offsets[i]));
    }
    mpQueue->UpdateAsyncLoads();
    EXPECT_EQ(gAsyncDocs.mFinished, (std::vector<int32_t>{0, 3, 1, 2}));
}

TEST_F(AsyncLoadTest, RequestsThatCannotBeReadLeaveTheRecordLoadFailed)
{
    mpLocation->Write("bad.adoc", -1);
    mpLocation->mStreams[Symbol("unreadable.adoc").GetCRC()] = Ptr<DataStream>();
    struct Case
    {
        const char* name;
        int32_t reads;
    };
    const Case cases[] = {
        {"bad.adoc", 1},        // the first pass fails
        {"unreadable.adoc", 0}, // the location gives no stream
        {"nowhere.adoc", 0},    // no location holds it: no location to open through
    };
    for (const Case& c : cases)
    {
        gAsyncDocs.mReads = 0;
        HandleBase handle = Doc(c.name);
        Info* record = handle.GetHandleObjectInfo();
        record->AddFlags(Info::eFlag_LoadOnAccess);
        ASSERT_TRUE(Queue(handle, 0.0f)) << c.name;
        mpQueue->UpdateAsyncLoads();
        EXPECT_EQ(gAsyncDocs.mReads.load(), c.reads) << c.name;
        EXPECT_EQ(record->GetObject(), nullptr) << c.name;
        EXPECT_NE(record->mFlags & Info::eFlag_LoadFailed, 0u) << c.name;
        EXPECT_EQ(record->mFlags & (Info::eFlag_LoadOnAccess | Info::eFlag_Loading), 0u) << c.name;
        EXPECT_FALSE(record->HasAsyncRequest()) << c.name;
        // A failed record is not queued again.
        EXPECT_FALSE(Queue(handle, 0.0f)) << c.name;
    }
    EXPECT_EQ(AsyncDoc::sLive, 0);
}

TEST_F(AsyncLoadTest, ARecordThatGotItsObjectMeanwhileKeepsItAndItsLoadingFlag)
{
    mpLocation->Write("held.adoc", 7);
    mpLocation->Write("busy.adoc", 8);
    HandleBase held = Doc("held.adoc");
    HandleBase busy = Doc("busy.adoc");
    ASSERT_TRUE(Queue(held, 0.0f));
    ASSERT_TRUE(Queue(busy, 0.0f));
    auto* mine = new AsyncDoc();
    mine->mValue = 70;
    held.GetHandleObjectInfo()->CompleteAsyncLoad(mine, 0);
    // A synchronous load of this record is running: the flag is its own.
    busy.GetHandleObjectInfo()->AddFlags(Info::eFlag_Loading);
    const int32_t live = AsyncDoc::sLive;

    mpQueue->UpdateAsyncLoads();
    EXPECT_TRUE(gAsyncDocs.mFinished.empty());
    EXPECT_EQ(ObjectOf(held), mine);
    EXPECT_EQ(busy.GetHandleObjectInfo()->GetObject(), nullptr);
    EXPECT_NE(busy.GetHandleObjectInfo()->mFlags & Info::eFlag_Loading, 0u);
    EXPECT_EQ(AsyncDoc::sLive, live - 2);
    busy.GetHandleObjectInfo()->mFlags &= ~static_cast<uint32_t>(Info::eFlag_Loading);
}

TEST_F(AsyncLoadTest, WhatIsNeverQueuedIsOnlyNoted)
{
    mpLocation->Write("loaded.adoc", 4);
    HandleBase loaded = Doc("loaded.adoc");
    ASSERT_TRUE(Queue(loaded, 0.0f));
    mpQueue->UpdateAsyncLoads();
    ASSERT_TRUE(loaded.GetHandleObjectInfo()->IsLoaded());
    Info* record = loaded.GetHandleObjectInfo();
    record->mPreloadBatch = 0;
    record->mRequestedLoadTime = 0.0f;

    // Already loaded: no request, but the batch and the time are noted.
    EXPECT_FALSE(mpQueue->QueueHandle(record, 0, 4.0f, 6.0f, 2));
    EXPECT_FALSE(record->HasAsyncRequest());
    EXPECT_EQ(record->mPreloadBatch, Info::smCurrentPreloadBatch.load() + 2);
    EXPECT_FLOAT_EQ(record->mRequestedLoadTime, FrameTimer::GetGameClock() + 4.0f);
    EXPECT_FLOAT_EQ(record->mLoadDeadline, FrameTimer::GetGameClock() + 6.0f);

    // A type that never loads asynchronously, no record, the empty record.
    MetaClassDescription* type = DocType();
    type->mFlags |= MetaClassDescription::eFlag_NoAsyncPreload;
    HandleBase never = Doc("never.adoc");
    EXPECT_FALSE(Queue(never, 0.0f));
    type->mFlags &= ~static_cast<uint32_t>(MetaClassDescription::eFlag_NoAsyncPreload);
    EXPECT_FALSE(never.GetHandleObjectInfo()->HasAsyncRequest());
    EXPECT_FALSE(mpQueue->QueueHandle(nullptr, 0, 0.0f, -1.0f, 0));
    EXPECT_FALSE(AsyncLoadQueue::CanQueue(Info::GetSharedEmptyRecord()));
    EXPECT_EQ(mpQueue->GetPendingCount() + mpQueue->GetReadyCount(), 0);
}

TEST_F(AsyncLoadTest, ASynchronousLoadFinishesThePendingRequestInsteadOfReadingAgain)
{
    mpLocation->Write("sync.adoc", 5);
    HandleBase handle = Doc("sync.adoc");
    Info* record = handle.GetHandleObjectInfo();
    mpQueue->FinishNow(*record); // no request: returns at once
    EXPECT_FALSE(record->IsLoaded());

    ASSERT_TRUE(Queue(handle, 30.0f));
    ASSERT_TRUE(record->HasAsyncRequest());
    Ptr<MTQACondition> done = MakeAsyncLoadingOfHandleCompleteCondition(handle);
    ASSERT_TRUE(done);
    EXPECT_FALSE(done->Test());
    EXPECT_TRUE(record->Load());
    EXPECT_TRUE(done->Test());
    EXPECT_EQ(gAsyncDocs.mReads.load(), 1);
    EXPECT_EQ(gAsyncDocs.mFinished, (std::vector<int32_t>{5}));
    EXPECT_EQ(ObjectOf(handle)->mValue, 5);
    EXPECT_TRUE(MakeAsyncLoadingOfHandleCompleteCondition(HandleBase())->Test());
}

TEST_F(AsyncLoadTest, DestroyingTheQueueDiscardsWhatWasReadWithoutAttachingIt)
{
    std::vector<HandleBase> handles;
    for (int32_t i = 0; i < 4; ++i)
    {
        const std::string name = "discard" + std::to_string(i) + ".adoc";
        mpLocation->Write(name.c_str(), i, i == 0 ? "discard1.adoc" : nullptr);
        handles.push_back(Doc(name.c_str()));
        ASSERT_TRUE(Queue(handles.back(), 0.0f));
    }
    EXPECT_GT(AsyncDoc::sLive, 0);
    AsyncLoadQueue::Install(nullptr);
    delete mpQueue;
    mpQueue = nullptr;
    for (const HandleBase& handle : handles)
    {
        EXPECT_FALSE(handle.GetHandleObjectInfo()->HasAsyncRequest());
        EXPECT_FALSE(handle.GetHandleObjectInfo()->IsLoaded());
    }
    EXPECT_TRUE(gAsyncDocs.mFinished.empty());
    EXPECT_EQ(AsyncDoc::sLive, 0);
}
} // namespace

namespace
{
// Stand-ins for the sound system's two preloaded types (described by name only).
struct SoundDataStandIn
{
    int32_t mValue = 0;
};
struct SoundEventDataStandIn
{
    int32_t mValue = 0;
};

struct SoundPreloadCall
{
    bool event;
    int32_t batch;
    Symbol name;
    Symbol location;
    float time;
    float deadline;
    bool option;
};
std::vector<SoundPreloadCall> gSoundCalls;
} // namespace

template <>
struct MetaTypeName<SoundDataStandIn>
{
    static constexpr const char* kName = "SoundData";
};
template <>
struct MetaTypeName<SoundEventDataStandIn>
{
    static constexpr const char* kName = "SoundEventData";
};

namespace
{
TEST_F(AsyncLoadTest, SoundResourcesOfAPreloadGoToTheSoundSystem)
{
    MetaClassDescription* sound = GetMetaClassDescription<SoundDataStandIn>();
    MetaClassDescription* event = GetMetaClassDescription<SoundEventDataStandIn>();
    sound->mFlags |= MetaClassDescription::eFlag_NoAsyncPreload;
    event->mFlags |= MetaClassDescription::eFlag_NoAsyncPreload;
    AsyncLoadHooks& hooks = GetAsyncLoadHooks();
    hooks.sound.mQueueSoundDataForPreload = [](int32_t batch, Symbol name, Symbol location, float time, float deadline,
                                               bool option) {
        gSoundCalls.push_back({false, batch, name, location, time, deadline, option});
    };
    hooks.sound.mQueueSoundEventDataForPreload = [](int32_t batch, Symbol name, float time, float deadline,
                                                    bool option) {
        gSoundCalls.push_back({true, batch, name, Symbol(), time, deadline, option});
    };
    mpLocation->Write("voice.snd", 1);
    gSoundCalls.clear();
    AsyncPreloadList list;
    const int32_t batch = HandleObjectInfo::smCurrentPreloadBatch.load();
    struct Case
    {
        MetaClassDescription* type;
        const char* name;
        float deadlineOffset;
        bool skipSound;
        bool option;
    };
    const Case cases[] = {
        {sound, "voice.snd", 4.0f, false, true},
        {event, "event.snd", -1.0f, false, false},
        {sound, "skipped.snd", 1.0f, true, false},
        {event, "skipped2.snd", 1.0f, true, true},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(mpQueue->QueuePreloadResource(list, ResourceAddress(Symbol(c.name)), c.type, 0, 2.0f,
                                                   c.deadlineOffset, 1, c.skipSound, c.option))
            << c.name;
    hooks = AsyncLoadHooks();
    sound->mFlags &= ~static_cast<uint32_t>(MetaClassDescription::eFlag_NoAsyncPreload);
    event->mFlags &= ~static_cast<uint32_t>(MetaClassDescription::eFlag_NoAsyncPreload);

    ASSERT_EQ(gSoundCalls.size(), 2u);
    EXPECT_FALSE(gSoundCalls[0].event);
    EXPECT_EQ(gSoundCalls[0].name, Symbol("voice.snd"));
    EXPECT_EQ(gSoundCalls[0].location, Symbol("<async docs>"));
    EXPECT_EQ(gSoundCalls[0].batch, batch + 1);
    EXPECT_FLOAT_EQ(gSoundCalls[0].deadline - gSoundCalls[0].time, 2.0f);
    EXPECT_TRUE(gSoundCalls[0].option);
    EXPECT_TRUE(gSoundCalls[1].event);
    EXPECT_EQ(gSoundCalls[1].name, Symbol("event.snd"));
    EXPECT_FLOAT_EQ(gSoundCalls[1].deadline, -1.0f);
    EXPECT_FALSE(gSoundCalls[1].option);
    EXPECT_TRUE(list.mHandles.empty());
    EXPECT_EQ(mpQueue->GetPendingCount() + mpQueue->GetReadyCount(), 0);
}
} // namespace
