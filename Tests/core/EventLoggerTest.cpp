#include "core/diag/EventLog.h"
#include "core/diag/EventLogger.h"
#include "core/diag/EventLoggerEvent.h"
#include "core/memory/LinearHeap.h"
#include "core/text/String.h"
#include "core/thread/FrameTimer.h"
#include "core/thread/ThreadContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace
{

// A copy of one delivered event (the event's memory goes when its thread closes its last event).
struct DeliveredEvent
{
    int32_t id = 0;
    int32_t severity = 0;
    struct Group
    {
        uint64_t key;
        std::vector<EventValue> values;
    };
    std::vector<Group> groups; // in the event's order: newest key first

    const Group* Find(Symbol key) const
    {
        for (const Group& group : groups)
            if (group.key == key.GetCRC())
                return &group;
        return nullptr;
    }
};

DeliveredEvent CopyEvent(const EventLoggerEvent* event)
{
    DeliveredEvent copy;
    copy.id = event->mEventID;
    copy.severity = event->mMaxSeverity;
    for (const EventKeyGroup* group = event->mpFirstGroup; group != nullptr; group = group->mpNext)
    {
        DeliveredEvent::Group g{group->mKey.GetCRC(), {}};
        for (const EventValue* v = group->mpFirstValue; v != nullptr; v = v->mpNext)
            g.values.push_back(*v);
        EXPECT_EQ(static_cast<int32_t>(g.values.size()), group->mValueCount);
        copy.groups.push_back(g);
    }
    EXPECT_EQ(static_cast<int32_t>(copy.groups.size()), event->mGroupCount);
    return copy;
}

// The test's event log: keeps copies of what it receives and answers configurable results.
class TestEventLog : public EventLog
{
public:
    int32_t OnImmediateValue(EventLoggerEvent* event, EventValue* value) override
    {
        immediate.push_back(*value);
        immediateEventIds.push_back(event->mEventID);
        return immediateAnswer;
    }
    int32_t OnEvent(EventLoggerEvent* event) override
    {
        delivered.push_back(CopyEvent(event));
        if (onEvent)
            onEvent();
        return eventAnswer;
    }
    void Update() override
    {
        updates.push_back(this);
        if (updateOrder != nullptr)
            updateOrder->push_back(this);
    }

    std::vector<DeliveredEvent> delivered;
    std::vector<EventValue> immediate;
    std::vector<int32_t> immediateEventIds;
    std::vector<TestEventLog*> updates;
    std::vector<TestEventLog*>* updateOrder = nullptr;
    std::function<void()> onEvent;
    int32_t immediateAnswer = 1;
    int32_t eventAnswer = 1;
};

const Symbol kTime("Time");
const Symbol kLoading("Loading");

class EventLoggerThreadedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GetThreadContext(); // the test thread is the main thread
        EventLogger::Initialize();
    }
    void TearDown() override
    {
        while (EventLogger::HasCurrentEvent())
            EventLogger::EndEvent();
        while (EventLogger::IsInsideEvent())
            EventLogger::ResumeEvents();
        EventLogger::Shutdown();
    }
};

TEST_F(EventLoggerThreadedTest, LevelZeroEventIsDroppedWithoutNumberOrLogCall)
{
    TestEventLog log;
    EventLogger::BeginEvent(__FILE__, __LINE__);
    EventLogger::AddValue(kTime, int32_t{3}, 0, eEventMerge_Collect);
    EXPECT_EQ(EventLogger::EndEvent(), 1);
    EXPECT_TRUE(log.delivered.empty());

    // The number was not used up: the next qualifying event is number 1.
    EventLogger::BeginEvent(__FILE__, __LINE__);
    EventLogger::AddValue(kTime, int32_t{3}, 10, eEventMerge_Collect);
    EventLogger::EndEvent();
    ASSERT_EQ(log.delivered.size(), 1u);
    EXPECT_EQ(log.delivered[0].id, 1);
}

TEST_F(EventLoggerThreadedTest, OneReportableValueDeliversTheWholeEventWithTheFrameNumber)
{
    TestEventLog log;
    FrameTimer::Advance(0.25f);
    const int64_t frame = FrameTimer::GetFrameNumber();

    EventLogger::BeginEvent(__FILE__, __LINE__);
    EventLogger::AddValue(kTime, 2.5, 0, eEventMerge_Replace);
    EventLogger::AddValue(kLoading, "Scene.scene", 10, eEventMerge_Collect);
    EventLogger::EndEvent();

    ASSERT_EQ(log.delivered.size(), 1u);
    const DeliveredEvent& event = log.delivered[0];
    EXPECT_EQ(event.severity, 10);
    ASSERT_NE(event.Find(kTime), nullptr);
    EXPECT_EQ(event.Find(kTime)->values[0].mKind, EventValue::eKind_Double);
    EXPECT_EQ(event.Find(kTime)->values[0].mDouble, 2.5);
    ASSERT_NE(event.Find(kLoading), nullptr);
    // Text is stored as the Symbol of the text, whatever its case.
    EXPECT_EQ(event.Find(kLoading)->values[0].mSymbol, Symbol("scene.SCENE").GetCRC());
    const DeliveredEvent::Group* frameGroup = event.Find(Symbol("EventFrame"));
    ASSERT_NE(frameGroup, nullptr);
    ASSERT_EQ(frameGroup->values.size(), 1u);
    EXPECT_EQ(frameGroup->values[0].mKind, EventValue::eKind_Int);
    EXPECT_EQ(frameGroup->values[0].mInt, frame);
    EXPECT_EQ(frameGroup->values[0].mLevel, 0);
    // New keys go to the front of the group list.
    EXPECT_EQ(event.groups.front().key, Symbol("EventFrame").GetCRC());
    EXPECT_EQ(event.groups.back().key, kTime.GetCRC());
}

TEST_F(EventLoggerThreadedTest, ImmediateValueReachesEveryLogAtOnceAndTheEventStillEnds)
{
    TestEventLog first;
    TestEventLog second;
    second.immediateAnswer = 7;
    second.eventAnswer = 4;

    EventLogger::BeginEvent(__FILE__, __LINE__);
    EXPECT_EQ(EventLogger::AddValue(Symbol("HTTP Status"), int32_t{503}, 20, eEventMerge_Replace), 7);
    ASSERT_EQ(first.immediate.size(), 1u);
    ASSERT_EQ(second.immediate.size(), 1u);
    EXPECT_EQ(first.immediate[0].mInt, 503);
    EXPECT_EQ(first.immediateEventIds[0], 0); // no number is given out for an immediate value
    EXPECT_TRUE(first.delivered.empty());

    // Below level 20 nothing is immediate.
    EXPECT_EQ(EventLogger::AddValue(kTime, int32_t{1}, 19, eEventMerge_Collect), 1);
    EXPECT_EQ(first.immediate.size(), 1u);

    EXPECT_EQ(EventLogger::EndEvent(), 4);
    EXPECT_EQ(first.delivered.size(), 1u);
    EXPECT_EQ(second.delivered.size(), 1u);
    EXPECT_EQ(first.delivered[0].severity, 20);
}

TEST_F(EventLoggerThreadedTest, OuterEventsAreNumberedBeforeTheInnerOneAndKeepTheirNumbers)
{
    TestEventLog log;
    EventLogger::BeginEvent(__FILE__, __LINE__); // outer
    EventLogger::BeginEvent(__FILE__, __LINE__); // middle
    EventLogger::BeginEvent(__FILE__, __LINE__); // inner
    EventLogger::AddValue(kTime, int32_t{1}, 10, eEventMerge_Collect);
    EventLogger::EndEvent();
    ASSERT_EQ(log.delivered.size(), 1u);
    EXPECT_EQ(log.delivered[0].id, 3);

    EventLogger::AddValue(kTime, int32_t{2}, 10, eEventMerge_Collect); // middle qualifies now
    EventLogger::EndEvent();
    ASSERT_EQ(log.delivered.size(), 2u);
    EXPECT_EQ(log.delivered[1].id, 2);
    // The inner value did not leak into the middle event.
    ASSERT_NE(log.delivered[1].Find(kTime), nullptr);
    ASSERT_EQ(log.delivered[1].Find(kTime)->values.size(), 1u);
    EXPECT_EQ(log.delivered[1].Find(kTime)->values[0].mInt, 2);

    EventLogger::EndEvent(); // the outer one stays quiet
    EXPECT_EQ(log.delivered.size(), 2u);
    EXPECT_FALSE(EventLogger::HasCurrentEvent());
}

TEST_F(EventLoggerThreadedTest, RestartedRegistryNumbersFromOneAgain)
{
    {
        TestEventLog log;
        EventLogger::BeginEvent(__FILE__, __LINE__);
        EventLogger::AddValue(kTime, int32_t{1}, 1, eEventMerge_Collect);
        EventLogger::EndEvent();
        EventLogger::BeginEvent(__FILE__, __LINE__);
        EventLogger::AddValue(kTime, int32_t{1}, 1, eEventMerge_Collect);
        EventLogger::EndEvent();
        ASSERT_EQ(log.delivered.size(), 2u);
        EXPECT_EQ(log.delivered[1].id, 2);
    }
    EventLogger::Shutdown();
    EventLogger::Initialize();
    TestEventLog log;
    EventLogger::BeginEvent(__FILE__, __LINE__);
    EventLogger::AddValue(kTime, int32_t{1}, 1, eEventMerge_Collect);
    EventLogger::EndEvent();
    ASSERT_EQ(log.delivered.size(), 1u);
    EXPECT_EQ(log.delivered[0].id, 1);
}

struct ModeCase
{
    const char* name;
    EventValue first;
    EventValue second;
    int32_t mode;
    size_t expectedCount;
    uint8_t expectedKind;
    int64_t expectedInt;
    double expectedDouble;
    int8_t expectedLevel;
};

class EventLoggerModeTest : public EventLoggerThreadedTest, public ::testing::WithParamInterface<ModeCase>
{
};

TEST_P(EventLoggerModeTest, CombinesWithTheKeysValue)
{
    const ModeCase& c = GetParam();
    TestEventLog log;
    const Symbol key("Key");
    EventLogger::BeginEvent(__FILE__, __LINE__);
    EventLogger::AddValue(key, c.first, c.first.mLevel, c.mode);
    EventLogger::AddValue(key, c.second, c.second.mLevel, c.mode);
    EventLogger::EndEvent();
    ASSERT_EQ(log.delivered.size(), 1u) << c.name;
    const DeliveredEvent::Group* group = log.delivered[0].Find(key);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->values.size(), c.expectedCount) << c.name;
    const EventValue& v = group->values[0];
    EXPECT_EQ(v.mKind, c.expectedKind) << c.name;
    if (c.expectedKind == EventValue::eKind_Double)
        EXPECT_EQ(v.mDouble, c.expectedDouble) << c.name;
    else
        EXPECT_EQ(v.mInt, c.expectedInt) << c.name;
    EXPECT_EQ(v.mLevel, c.expectedLevel) << c.name;
}

const uint64_t kRed = Symbol("red").GetCRC();
const uint64_t kBlue = Symbol("blue").GetCRC();

INSTANTIATE_TEST_SUITE_P(
    Modes, EventLoggerModeTest,
    ::testing::Values(ModeCase{"collect same symbol keeps one, raises level", EventValue::MakeSymbol(Symbol("RED"), 1),
                               EventValue::MakeSymbol(Symbol("red"), 5), eEventMerge_Collect, 1,
                               EventValue::eKind_Symbol, static_cast<int64_t>(kRed), 0.0, 5},
                      ModeCase{"collect different symbols keeps both", EventValue::MakeSymbol(Symbol("red"), 3),
                               EventValue::MakeSymbol(Symbol("blue"), 1), eEventMerge_Collect, 2,
                               EventValue::eKind_Symbol, static_cast<int64_t>(kRed), 0.0, 3},
                      ModeCase{"collect same integer keeps two", EventValue::MakeInt(5, 1), EventValue::MakeInt(5, 1),
                               eEventMerge_Collect, 2, EventValue::eKind_Int, 5, 0.0, 1},
                      ModeCase{"replace takes the last", EventValue::MakeInt(5, 1), EventValue::MakeInt(7, 1),
                               eEventMerge_Replace, 1, EventValue::eKind_Int, 7, 0.0, 1},
                      ModeCase{"accumulate integers", EventValue::MakeInt(5, 1), EventValue::MakeInt(7, 2),
                               eEventMerge_Add, 1, EventValue::eKind_Int, 12, 0.0, 2},
                      ModeCase{"accumulate doubles", EventValue::MakeDouble(1.5, 1), EventValue::MakeDouble(2.25, 1),
                               eEventMerge_Add, 1, EventValue::eKind_Double, 0, 3.75, 1},
                      ModeCase{"accumulate symbol replaces", EventValue::MakeSymbol(Symbol("red"), 1),
                               EventValue::MakeSymbol(Symbol("blue"), 1), eEventMerge_Add, 1, EventValue::eKind_Symbol,
                               static_cast<int64_t>(kBlue), 0.0, 1},
                      ModeCase{"maximum integers", EventValue::MakeInt(5, 1), EventValue::MakeInt(7, 1),
                               eEventMerge_Max, 1, EventValue::eKind_Int, 7, 0.0, 1},
                      ModeCase{"maximum keeps larger signed", EventValue::MakeInt(5, 1), EventValue::MakeInt(-9, 1),
                               eEventMerge_Max, 1, EventValue::eKind_Int, 5, 0.0, 1},
                      ModeCase{"maximum doubles", EventValue::MakeDouble(4.0, 1), EventValue::MakeDouble(2.0, 1),
                               eEventMerge_Max, 1, EventValue::eKind_Double, 0, 4.0, 1},
                      ModeCase{"double onto integer leaves it, raises level", EventValue::MakeInt(5, 1),
                               EventValue::MakeDouble(2.0, 9), eEventMerge_Add, 1, EventValue::eKind_Int, 5, 0.0, 9},
                      ModeCase{"maximum keeps 3 over -5", EventValue::MakeInt(-5, 1), EventValue::MakeInt(3, 1),
                               eEventMerge_Max, 1, EventValue::eKind_Int, 3, 0.0, 1},
                      ModeCase{"accumulate wraps at 64 bits", EventValue::MakeInt(INT64_MAX, 1),
                               EventValue::MakeInt(1, 1), eEventMerge_Add, 1, EventValue::eKind_Int, INT64_MIN, 0.0, 1},
                      ModeCase{"maximum over a NaN takes the new double", EventValue::MakeDouble(NAN, 1),
                               EventValue::MakeDouble(2.5, 1), eEventMerge_Max, 1, EventValue::eKind_Double, 0, 2.5, 1},
                      ModeCase{"an unknown mode leaves the value, raises level", EventValue::MakeInt(5, 1),
                               EventValue::MakeInt(9, 4), 7, 1, EventValue::eKind_Int, 5, 0.0, 4}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return std::to_string(info.index); });

// The same table straight on a record: the front end stores values through the record's AddValue.
TEST_P(EventLoggerModeTest, RecordMergesAsTheFrontEndDoes)
{
    const ModeCase& c = GetParam();
    LinearHeap heap(4096, -1, eMiscAlloc);
    EventLoggerEvent event;
    event.mpHeap = &heap;
    const Symbol key("Key");
    ASSERT_NE(event.AddValue(key, c.first, c.mode), nullptr);
    ASSERT_NE(event.AddValue(key, c.second, c.mode), nullptr);
    const EventKeyGroup* group = event.FindKey(key);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(static_cast<size_t>(group->mValueCount), c.expectedCount) << c.name;
    const EventValue& v = *group->mpFirstValue;
    EXPECT_EQ(v.mKind, c.expectedKind) << c.name;
    if (c.expectedKind == EventValue::eKind_Double)
        EXPECT_EQ(v.mDouble, c.expectedDouble) << c.name;
    else
        EXPECT_EQ(v.mInt, c.expectedInt) << c.name;
    EXPECT_EQ(v.mLevel, c.expectedLevel) << c.name;
    EXPECT_EQ(event.mMaxSeverity, std::max<int32_t>(c.first.mLevel, c.second.mLevel)) << c.name;
    event.mpOuterEvent = nullptr;
}

TEST(EventValues, ConversionsAndEquality)
{
    EXPECT_EQ(EventValue::MakeInt(-3, 0).ToSymbol(), Symbol("-3"));
    EXPECT_EQ(EventValue::MakeDouble(0.5, 0).ToSymbol(), Symbol("0.5"));
    EXPECT_EQ(EventValue::MakeSymbol(Symbol("x"), 0).ToSymbol(), Symbol("x"));
    EXPECT_EQ(EventValue::MakeDouble(-2.7, 0).ToInteger(), -2);
    EXPECT_EQ(EventValue::MakeSymbol(Symbol("x"), 0).ToInteger(), 0);
    EXPECT_EQ(EventValue::MakeInt(4, 0).ToDouble(), 4.0);
    EventValue other;
    other.mKind = 9;
    EXPECT_EQ(other.ToSymbol(), Symbol());
    EXPECT_FALSE(other.Equals(other));
    // A NaN counts as equal to any double; kinds must match.
    EXPECT_TRUE(EventValue::MakeDouble(NAN, 0).Equals(EventValue::MakeDouble(1.0, 0)));
    EXPECT_FALSE(EventValue::MakeDouble(2.0, 0).Equals(EventValue::MakeDouble(1.0, 0)));
    EXPECT_FALSE(EventValue::MakeInt(1, 0).Equals(EventValue::MakeDouble(1.0, 0)));
    EXPECT_TRUE(EventValue::MakeSymbol(Symbol("a"), 1).Equals(EventValue::MakeSymbol(Symbol("a"), 5)));
}

TEST(EventValues, CopiesKeepKeyAndValueOrderAndTheParent)
{
    LinearHeap heap(4096, -1, eMiscAlloc);
    EventLoggerEvent parent;
    EventLoggerEvent source;
    source.mpHeap = &heap;
    source.mEventID = 4;
    source.mpOuterEvent = &parent;
    source.AddValue(Symbol("A"), EventValue::MakeInt(1, 2), eEventMerge_Collect);
    source.AddValue(Symbol("B"), EventValue::MakeInt(2, 1), eEventMerge_Collect);
    source.AddValue(Symbol("B"), EventValue::MakeInt(3, 1), eEventMerge_Collect);
    EventLoggerEvent copy;
    copy.mpHeap = &heap;
    ASSERT_TRUE(copy.CopyFrom(source));
    EXPECT_EQ(copy.mEventID, 4);
    EXPECT_EQ(copy.mMaxSeverity, 2);
    EXPECT_EQ(copy.mpOuterEvent.Get(), &parent);
    ASSERT_EQ(copy.mGroupCount, 2);
    EXPECT_EQ(copy.mpFirstGroup->mKey, Symbol("B")); // the newest key first, as in the source
    EXPECT_EQ(copy.mpFirstGroup->mpFirstValue->mInt, 2);
    EXPECT_EQ(copy.mpFirstGroup->mpLastValue->mInt, 3);
    EXPECT_EQ(copy.mpLastGroup->mKey, Symbol("A"));
    copy.mpOuterEvent = nullptr;
    source.mpOuterEvent = nullptr;
}

TEST_F(EventLoggerThreadedTest, SeverityWithoutEventAndWithEmptyEvent)
{
    EXPECT_EQ(EventLogger::GetCurrentEventSeverity(), -10);
    EventLogger::BeginEvent(__FILE__, __LINE__);
    EXPECT_EQ(EventLogger::GetCurrentEventSeverity(), -1);
    EventLogger::AddValue(kTime, int32_t{1}, 4, eEventMerge_Collect);
    EventLogger::AddValue(kTime, int32_t{1}, 2, eEventMerge_Collect);
    EXPECT_EQ(EventLogger::GetCurrentEventSeverity(), 4);
    EventLogger::EndEvent();
    EXPECT_EQ(EventLogger::GetCurrentEventSeverity(), -10);
}

TEST_F(EventLoggerThreadedTest, LogHandlersCannotOpenOrFillEvents)
{
    TestEventLog log;
    int32_t beginResult = -1;
    log.onEvent = [&] {
        EXPECT_TRUE(EventLogger::IsInsideEvent());
        EventLogger::BeginEvent(__FILE__, __LINE__);
        beginResult = EventLogger::AddValue(kTime, int32_t{9}, 30, eEventMerge_Collect);
        EventLogger::EndEvent();
    };
    EventLogger::BeginEvent(__FILE__, __LINE__);
    EventLogger::BeginEvent(__FILE__, __LINE__);
    EventLogger::AddValue(kTime, int32_t{1}, 10, eEventMerge_Collect);
    EventLogger::EndEvent();
    EXPECT_EQ(beginResult, 1);
    EXPECT_EQ(log.delivered.size(), 1u);
    EXPECT_TRUE(log.immediate.empty());
    // The handler's EndEvent did not close the outer event.
    EXPECT_TRUE(EventLogger::HasCurrentEvent());
    EventLogger::EndEvent();
    EXPECT_FALSE(EventLogger::HasCurrentEvent());
}

TEST_F(EventLoggerThreadedTest, WithoutLogsAReportableEventIsDroppedAndItsMemoryReclaimed)
{
    EventLogger::BeginEvent(__FILE__, __LINE__);
    EventLoggerThreadFrame* frame = EventLogger::GetThreadFrame();
    ASSERT_NE(frame, nullptr);
    const int32_t emptyPage = frame->mpHeap->GetBytesLeftInPage();
    for (int i = 0; i < 100; ++i)
        EventLogger::AddValue(Symbol(String(static_cast<int32_t>(i))), int32_t{i}, 10, eEventMerge_Collect);
    EXPECT_LT(frame->mpHeap->GetBytesLeftInPage(), emptyPage);
    EXPECT_EQ(EventLogger::EndEvent(), 1);
    EXPECT_EQ(frame->mpHeap->GetBytesLeftInPage(), frame->mpHeap->GetPageSize());

    // No number was used: with a log the next event is number 1.
    TestEventLog log;
    EventLogger::BeginEvent(__FILE__, __LINE__);
    EventLogger::AddValue(kTime, int32_t{1}, 10, eEventMerge_Collect);
    EventLogger::EndEvent();
    ASSERT_EQ(log.delivered.size(), 1u);
    EXPECT_EQ(log.delivered[0].id, 1);
}

TEST_F(EventLoggerThreadedTest, EverythingIsANoOpWithoutARegistry)
{
    EventLogger::Shutdown();
    TestEventLog log; // made before initialisation: not registered
    EXPECT_EQ(EventLogger::GetLogCount(), 0);
    EXPECT_FALSE(EventLogger::RegisterLog(Ptr<EventLog>(&log)));
    EventLogger::BeginEvent(__FILE__, __LINE__);
    EXPECT_FALSE(EventLogger::HasCurrentEvent());
    EXPECT_EQ(EventLogger::AddValue(kTime, int32_t{1}, 30, eEventMerge_Collect), 1);
    EXPECT_EQ(EventLogger::EndEvent(), 1);
    EXPECT_TRUE(log.immediate.empty());
    EXPECT_EQ(log.GetRefCount(), 0);

    EventLogger::Initialize();
    EXPECT_EQ(EventLogger::GetLogCount(), 0);
}

TEST_F(EventLoggerThreadedTest, LogsRegisterThemselvesAndLeaveWhenDestroyed)
{
    auto* first = new TestEventLog;
    TestEventLog second;
    EXPECT_EQ(EventLogger::GetLogCount(), 2);
    EXPECT_EQ(first->GetRefCount(), 1);
    std::vector<TestEventLog*> order;
    first->updateOrder = &order;
    second.updateOrder = &order;
    EventLogger::UpdateLogs();
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0], first);
    EXPECT_EQ(order[1], &second);

    delete first;
    EXPECT_EQ(EventLogger::GetLogCount(), 1);
    EXPECT_EQ(second.GetRefCount(), 1);
    EventLogger::Shutdown(); // drops the registry's references, deletes no log
    EXPECT_EQ(second.GetRefCount(), 0);
}

TEST_F(EventLoggerThreadedTest, HeldEventIgnoresValuesButInnerEventsTakeThem)
{
    TestEventLog log;
    EventLogger::BeginEvent(__FILE__, __LINE__);
    Ptr<EventLoggerEvent> held;
    Ptr<EventLoggerEvent>& answered = EventLogger::GetCurrentEvent(held);
    EXPECT_EQ(&answered, &held);
    ASSERT_NE(held.Get(), nullptr);
    EXPECT_EQ(held->mHoldCount, 1);
    EXPECT_EQ(held->mRefCount.load(), 1);

    EventLogger::AddValue(kTime, int32_t{1}, 10, eEventMerge_Collect);
    EXPECT_EQ(held->mGroupCount, 0);

    EventLogger::BeginEvent(__FILE__, __LINE__);
    EventLogger::AddValue(kLoading, int32_t{2}, 10, eEventMerge_Collect);
    EventLogger::EndEvent();
    ASSERT_EQ(log.delivered.size(), 1u);
    EXPECT_NE(log.delivered[0].Find(kLoading), nullptr);

    EventLogger::ReleaseEvent(held);
    EXPECT_EQ(held.Get(), nullptr);
    EventLogger::AddValue(kTime, int32_t{3}, 10, eEventMerge_Collect);
    EventLogger::EndEvent();
    ASSERT_EQ(log.delivered.size(), 2u);
    ASSERT_NE(log.delivered[1].Find(kTime), nullptr);
    EXPECT_EQ(log.delivered[1].Find(kTime)->values[0].mInt, 3);

    Ptr<EventLoggerEvent> none;
    EXPECT_EQ(EventLogger::GetCurrentEvent(none).Get(), nullptr);
}

TEST_F(EventLoggerThreadedTest, SuspendedThreadIgnoresEverythingEvenBeforeItsFirstEvent)
{
    TestEventLog log;
    std::thread worker([&] {
        ASSERT_TRUE(AttachThreadContext());
        EventLogger::SuspendEvents();
        EXPECT_TRUE(EventLogger::IsInsideEvent());
        EventLogger::BeginEvent(__FILE__, __LINE__);
        EXPECT_FALSE(EventLogger::HasCurrentEvent());
        EventLogger::ResumeEvents();
        EventLogger::ResumeEvents(); // unbalanced: must not leave the thread unsuspendable
        EventLogger::SuspendEvents();
        EXPECT_TRUE(EventLogger::IsInsideEvent());
        EventLogger::ResumeEvents();
        EXPECT_FALSE(EventLogger::IsInsideEvent());
        DetachThreadContext(GetThreadContext());
    });
    worker.join();
    EXPECT_TRUE(log.delivered.empty());
}

TEST_F(EventLoggerThreadedTest, TagsCollectUnderTheirKeys)
{
    TestEventLog log;
    EventLogger::BeginEvent(__FILE__, __LINE__);
    EventLogger::TagAgent(Symbol("Guybrush"), 0);
    EventLogger::TagAgent(Symbol("guybrush"), 0);
    EventLogger::TagResource(Symbol("a.d3dtx"), 0);
    EventLogger::TagController(Symbol("walk"), 10);
    EventLogger::EndEvent();
    ASSERT_EQ(log.delivered.size(), 1u);
    const DeliveredEvent& e = log.delivered[0];
    ASSERT_NE(e.Find(Symbol("Agent")), nullptr);
    EXPECT_EQ(e.Find(Symbol("Agent"))->values.size(), 1u);
    ASSERT_NE(e.Find(Symbol("Resource")), nullptr);
    ASSERT_NE(e.Find(Symbol("Controller")), nullptr);
    EXPECT_EQ(e.severity, 10);
}

TEST_F(EventLoggerThreadedTest, EachThreadNestsItsOwnEvents)
{
    TestEventLog log;
    constexpr int kThreads = 4;
    constexpr int kRounds = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([t] {
            ASSERT_TRUE(AttachThreadContext());
            const Symbol mine(String(static_cast<int32_t>(t)));
            for (int round = 0; round < kRounds; ++round)
            {
                EventLogger::BeginEvent(__FILE__, __LINE__);
                EventLogger::AddValue(Symbol("Thread"), mine, 0, eEventMerge_Collect);
                EventLogger::BeginEvent(__FILE__, __LINE__);
                EventLogger::AddValue(Symbol("Thread"), mine, 0, eEventMerge_Collect);
                EventLogger::AddValue(Symbol("Depth"), int32_t{2}, 10, eEventMerge_Collect);
                EventLogger::EndEvent();
                EventLogger::AddValue(Symbol("Depth"), int32_t{1}, 10, eEventMerge_Collect);
                EventLogger::EndEvent();
            }
            DetachThreadContext(GetThreadContext());
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    ASSERT_EQ(log.delivered.size(), static_cast<size_t>(kThreads * kRounds * 2));
    std::vector<bool> seen(kThreads * kRounds * 2 + 1, false);
    for (const DeliveredEvent& e : log.delivered)
    {
        ASSERT_GE(e.id, 1);
        ASSERT_LE(e.id, kThreads * kRounds * 2);
        EXPECT_FALSE(seen[e.id]) << "event number given twice";
        seen[e.id] = true;
        const DeliveredEvent::Group* thread = e.Find(Symbol("Thread"));
        const DeliveredEvent::Group* depth = e.Find(Symbol("Depth"));
        ASSERT_NE(thread, nullptr);
        ASSERT_NE(depth, nullptr);
        EXPECT_EQ(thread->values.size(), 1u); // nothing from another thread's events
        EXPECT_EQ(depth->values.size(), 1u);  // nothing from the inner/outer event
    }
}

} // namespace
