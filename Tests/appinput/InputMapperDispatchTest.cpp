// Dispatch of queued input events to the active mappers: order, activation, deactivation and edits
// during dispatch, targets, the per-pass cap and roll-over tracking.

#include "InputMapperTestSupport.h"

#include "app/input/InputCodes.h"

namespace
{
using inputtest::Deliveries;
using inputtest::InputMapperFixture;
using inputtest::RecordingMapper;

using InputMapperDispatch = InputMapperFixture;

TEST_F(InputMapperDispatch, LeftClickReachesMappersInActivationOrder)
{
    RecordingMapper a("A");
    RecordingMapper b("B");
    for (RecordingMapper* mapper : {&a, &b})
    {
        mapper->Watch(816, 0);
        mapper->Watch(768, 0);
    }
    InputMapper::SetActive(&b, true);
    InputMapper::SetActive(&a, true);
    InputMapper::ProcessEvents();
    Agent* hero = MakeAgent("Hero");
    InputMapper::QueueEvent(InputCode::kLeftClick, 0, 0.5f, 0.25f, hero, -1, nullptr);
    InputMapper::ProcessEvents();
    EXPECT_EQ(DeliveredTo(), (std::vector<std::string>{"B:816/0", "A:816/0", "B:768/0", "A:768/0"}));
    for (const inputtest::Delivery& delivery : Deliveries())
    {
        EXPECT_EQ(delivery.x, 0.5f);
        EXPECT_EQ(delivery.y, 0.25f);
        EXPECT_EQ(delivery.agent, hero);
    }
    EXPECT_EQ(InputMapper::GetQueuedEventCount(), 0);
}

TEST_F(InputMapperDispatch, ActivationWaitsForTheNextFrameAndReactivationMovesToTheEnd)
{
    RecordingMapper a("A");
    RecordingMapper b("B");
    a.Watch(13, 0);
    b.Watch(13, 0);
    InputMapper::SetActive(&a, true);
    EXPECT_TRUE(a.IsActive());
    EXPECT_TRUE(InputMapper::GetActiveMappers().empty());
    EXPECT_EQ(InputMapper::GetPendingMapperCount(), 1);
    InputMapper::SetActive(&b, true);
    InputMapper::ProcessEvents();
    EXPECT_EQ(InputMapper::GetActiveMappers(), (std::vector<InputMapper*>{&a, &b}));
    InputMapper::SetActive(&a, false);
    InputMapper::SetActive(&a, true);
    InputMapper::ProcessEvents();
    EXPECT_EQ(InputMapper::GetActiveMappers(), (std::vector<InputMapper*>{&b, &a}));
}

TEST_F(InputMapperDispatch, MapperDeactivatedByItsHandlerMissesTheRestOfThatEvent)
{
    RecordingMapper a("A");
    RecordingMapper b("B");
    a.Watch(13, 0);
    a.Watch(13, 0);
    b.Watch(13, 0);
    a.mpAfter = [](RecordingMapper& self, const InputRawEvent&) { InputMapper::SetActive(&self, false); };
    InputMapper::SetActive(&a, true);
    InputMapper::SetActive(&b, true);
    InputMapper::ProcessEvents();
    InputMapper::QueueEvent(13, 0, 0.0f, 0.0f, nullptr, -1, nullptr);
    InputMapper::QueueEvent(13, 0, 0.0f, 0.0f, nullptr, -1, nullptr);
    InputMapper::ProcessEvents();
    // A's second mapping is skipped; B misses the first event and gets the second from the head.
    EXPECT_EQ(DeliveredTo(), (std::vector<std::string>{"A:13/0", "B:13/0"}));
}

TEST_F(InputMapperDispatch, MapperActivatedDuringDispatchWaitsAFrame)
{
    RecordingMapper a("A");
    static RecordingMapper* sLate = nullptr;
    RecordingMapper late("Late");
    sLate = &late;
    a.Watch(13, 0);
    late.Watch(13, 0);
    a.mpAfter = [](RecordingMapper&, const InputRawEvent&) { InputMapper::SetActive(sLate, true); };
    InputMapper::SetActive(&a, true);
    InputMapper::ProcessEvents();
    InputMapper::QueueEvent(13, 0, 0.0f, 0.0f, nullptr, -1, nullptr);
    InputMapper::QueueEvent(13, 0, 0.0f, 0.0f, nullptr, -1, nullptr);
    InputMapper::ProcessEvents();
    EXPECT_EQ(DeliveredTo(), (std::vector<std::string>{"A:13/0", "A:13/0"}));
    Deliveries().clear();
    InputMapper::QueueEvent(13, 0, 0.0f, 0.0f, nullptr, -1, nullptr);
    InputMapper::ProcessEvents();
    EXPECT_EQ(DeliveredTo(), (std::vector<std::string>{"A:13/0", "Late:13/0"}));
    sLate = nullptr;
}

TEST_F(InputMapperDispatch, EventsQueuedDuringDispatchRunInTheSamePassUpToTheCap)
{
    RecordingMapper a("A");
    a.Watch(13, 0);
    a.Watch(14, 0);
    // Every event queues one more: without the cap the pass would never end.
    a.mpAfter = [](RecordingMapper&, const InputRawEvent& event) {
        InputMapper::QueueEvent(event.mKey == 13 ? 14 : 13, 0, 0.0f, 0.0f, nullptr, -1, nullptr);
    };
    InputMapper::SetActive(&a, true);
    InputMapper::ProcessEvents();
    InputMapper::QueueEvent(13, 0, 0.0f, 0.0f, nullptr, -1, nullptr);
    InputMapper::ProcessEvents();
    ASSERT_EQ(Deliveries().size(), static_cast<size_t>(InputMapper::kMaxEventsQueuedDuringDispatch + 1));
    EXPECT_EQ(Deliveries()[1].code, 14);
    EXPECT_EQ(InputMapper::GetQueuedEventCount(), 0);
    // The next frame has a cap of its own.
    Deliveries().clear();
    InputMapper::QueueEvent(14, 0, 0.0f, 0.0f, nullptr, -1, nullptr);
    InputMapper::ProcessEvents();
    EXPECT_EQ(Deliveries().size(), static_cast<size_t>(InputMapper::kMaxEventsQueuedDuringDispatch + 1));
}

TEST_F(InputMapperDispatch, MappingsDeletedOrClearedDuringDispatchAreNotRead)
{
    RecordingMapper a("A");
    a.Watch(13, 0);
    a.Watch(13, 0);
    a.Watch(13, 0);
    a.mpAfter = [](RecordingMapper& self, const InputRawEvent&) {
        if (self.GetMappingCount() == 3)
            self.DeleteEvent(0);
        else
            self.Clear();
    };
    InputMapper::SetActive(&a, true);
    InputMapper::ProcessEvents();
    InputMapper::QueueEvent(13, 0, 0.0f, 0.0f, nullptr, -1, nullptr);
    InputMapper::ProcessEvents();
    // The first mapping goes; index 1 is now the third mapping, whose call clears the rest.
    EXPECT_EQ(Deliveries().size(), 2u);
    EXPECT_EQ(a.GetMappingCount(), 0);
}

TEST_F(InputMapperDispatch, TargetedEventsReachOnlyTheirMapper)
{
    RecordingMapper a("A");
    RecordingMapper b("B");
    a.Watch(13, 1);
    b.Watch(13, 1);
    InputMapper::SetActive(&a, true);
    InputMapper::SetActive(&b, true);
    InputMapper::ProcessEvents();
    InputMapper* target = &b;
    InputMapper::QueueEvent(13, 1, 0.0f, 0.0f, nullptr, -1, &target);
    EXPECT_EQ(target, nullptr);
    InputMapper::ProcessEvents();
    EXPECT_EQ(DeliveredTo(), (std::vector<std::string>{"B:13/1"}));
}

TEST_F(InputMapperDispatch, DisabledInputDropsEventsAndKeepsMappersPending)
{
    RecordingMapper a("A");
    a.Watch(13, 0);
    InputMapper::SetActive(&a, true);
    InputMapper::SetInputEnabled(false);
    InputMapper::QueueEvent(13, 0, 0.0f, 0.0f, nullptr, -1, nullptr);
    EXPECT_EQ(InputMapper::GetQueuedEventCount(), 0);
    InputMapper::ProcessEvents();
    EXPECT_EQ(InputMapper::GetPendingMapperCount(), 1);
    InputMapper::SetInputEnabled(true);
    InputMapper::QueueEvent(13, 0, 0.0f, 0.0f, nullptr, -1, nullptr);
    InputMapper::SetInputEnabled(false);
    InputMapper::ProcessEvents();
    EXPECT_EQ(InputMapper::GetQueuedEventCount(), 0);
    EXPECT_TRUE(Deliveries().empty());
}

TEST_F(InputMapperDispatch, ControllerOverrideReplacesTheEventsIndex)
{
    RecordingMapper a("A");
    a.Watch(13, 0);
    InputMapper::SetActive(&a, true);
    InputMapper::ProcessEvents();
    InputMapper::QueueEvent(13, 0, 0.0f, 0.0f, nullptr, 2, nullptr);
    InputMapper::ProcessEvents();
    ASSERT_EQ(Deliveries().size(), 1u);
    // Delegates see the raw event; the override is what scripts are given (see the script tests).
    EXPECT_EQ(Deliveries()[0].controller, 2);
}

// --- Roll-over ------------------------------------------------------------------------------------

Agent* gRolloverPicked = nullptr;

bool RolloverTestWindow()
{
    return true;
}

bool RolloverTestCursor(int32_t& x, int32_t& y)
{
    x = 512;
    y = 288;
    return true;
}

Agent* RolloverTestPick(int32_t, int32_t)
{
    return gRolloverPicked;
}

void RolloverTestToScreen(int32_t x, int32_t y, float& outX, float& outY)
{
    outX = static_cast<float>(x) / 1024.0f;
    outY = static_cast<float>(y) / 576.0f;
}

TEST_F(InputMapperDispatch, RolloverFromOneAgentStraightToAnother)
{
    InputFrameSources& sources = GetInputFrameSources();
    sources.hasGameWindow = &RolloverTestWindow;
    sources.getFirstCursorPixel = &RolloverTestCursor;
    sources.findAgentAtPixel = &RolloverTestPick;
    sources.pixelToScreen = &RolloverTestToScreen;
    Agent* first = MakeAgent("First");
    Agent* second = MakeAgent("Second");
    RecordingMapper a("A");
    a.Watch(800, 0);
    a.Watch(800, 1);
    InputMapper::SetActive(&a, true);
    gRolloverPicked = first;
    InputMapper::ProcessEvents();
    gRolloverPicked = second;
    InputMapper::ProcessEvents();
    gRolloverPicked = nullptr;
    InputMapper::ProcessEvents();
    InputMapper::ProcessEvents();
    ASSERT_EQ(DeliveredTo(), (std::vector<std::string>{"A:800/0", "A:800/1", "A:800/0", "A:800/1"}));
    const Agent* expected[] = {first, first, second, second};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(Deliveries()[i].agent, expected[i]) << i;
        EXPECT_EQ(Deliveries()[i].x, 0.5f);
        EXPECT_EQ(Deliveries()[i].y, 0.5f);
        EXPECT_EQ(Deliveries()[i].controller, -1);
    }
    EXPECT_EQ(InputMapper::GetRolloverAgent(), nullptr);
}

TEST_F(InputMapperDispatch, MapperActivatedOverAnAgentLearnsOfIt)
{
    InputFrameSources& sources = GetInputFrameSources();
    sources.hasGameWindow = &RolloverTestWindow;
    sources.getFirstCursorPixel = &RolloverTestCursor;
    sources.findAgentAtPixel = &RolloverTestPick;
    sources.pixelToScreen = &RolloverTestToScreen;
    RecordingMapper early("Early");
    RecordingMapper late("Late");
    early.Watch(800, 0);
    late.Watch(800, 0);
    gRolloverPicked = MakeAgent("Door");
    InputMapper::SetActive(&early, true);
    InputMapper::ProcessEvents();
    EXPECT_EQ(DeliveredTo(), (std::vector<std::string>{"Early:800/0"}));
    Deliveries().clear();
    InputMapper::SetActive(&late, true);
    InputMapper::ProcessEvents();
    EXPECT_EQ(DeliveredTo(), (std::vector<std::string>{"Late:800/0"}));
    gRolloverPicked = nullptr;
}

TEST_F(InputMapperDispatch, DestroyedMapperDropsOutOfListsAndTargets)
{
    RecordingMapper b("B");
    b.Watch(13, 0);
    InputMapper::SetActive(&b, true);
    {
        auto a = std::make_unique<RecordingMapper>("A");
        a->Watch(13, 0);
        InputMapper::SetActive(a.get(), true);
        InputMapper::ProcessEvents();
        InputMapper* target = a.get();
        InputMapper::QueueEvent(13, 0, 0.0f, 0.0f, nullptr, -1, &target);
    }
    EXPECT_EQ(InputMapper::GetActiveMappers(), (std::vector<InputMapper*>{&b}));
    InputMapper::ProcessEvents();
    EXPECT_TRUE(Deliveries().empty());
}

// An empty pass remembers that it found nothing; each way work can arrive afterwards must still
// reach the next pass: an event queued, by a script or by the poll itself, a mapper activated, and
// input switched back on with a mapper waiting.
void QueueThirteenFromThePoll()
{
    InputMapper::QueueEvent(13, 0, 0.0f, 0.0f, nullptr, -1, nullptr);
}

TEST_F(InputMapperDispatch, WorkArrivingAfterAnEmptyPassReachesTheNextPass)
{
    struct Case
    {
        const char* what;
        void (*arrive)(RecordingMapper& waiting);
        const char* delivered;
        size_t activeAfter;
    };
    const Case cases[] = {
        {"queued", [](RecordingMapper&) { InputMapper::QueueEvent(13, 0, 0.0f, 0.0f, nullptr, -1, nullptr); }, "A:13/0",
         1},
        {"polled", [](RecordingMapper&) { GetInputFrameSources().pollDevices = &QueueThirteenFromThePoll; }, "A:13/0",
         1},
        {"activated", [](RecordingMapper& waiting) { InputMapper::SetActive(&waiting, true); }, "", 2},
        {"enabled",
         [](RecordingMapper& waiting) {
             InputMapper::SetInputEnabled(false);
             InputMapper::SetActive(&waiting, true);
             InputMapper::ProcessEvents();
             InputMapper::ProcessEvents();
             InputMapper::SetInputEnabled(true);
         },
         "", 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Deliveries().clear();
        GetInputFrameSources() = InputFrameSources();
        RecordingMapper a("A");
        RecordingMapper b("B");
        a.Watch(13, 0);
        b.Watch(13, 0);
        InputMapper::SetActive(&a, true);
        InputMapper::ProcessEvents();
        InputMapper::ProcessEvents();
        EXPECT_EQ(InputMapper::GetPendingMapperCount(), 0);
        c.arrive(b);
        InputMapper::ProcessEvents();
        EXPECT_EQ(InputMapper::GetActiveMappers().size(), c.activeAfter);
        std::string delivered;
        for (const std::string& one : DeliveredTo())
            delivered += (delivered.empty() ? "" : " ") + one;
        EXPECT_EQ(delivered, c.delivered);
        EXPECT_EQ(InputMapper::GetQueuedEventCount(), 0);
        GetInputFrameSources() = InputFrameSources();
        InputMapper::SetActive(&a, false);
        InputMapper::SetActive(&b, false);
    }
}

} // namespace
