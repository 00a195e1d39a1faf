#include "core/StaticConstants.h"
#include "core/diag/ConsoleBase.h"
#include "core/diag/EventLogger.h"
#include "core/diag/TextBuffer.h"
#include "core/object/FunctionBase.h"
#include "meta/PerfCounter.h"
#include "os/Clock.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

#include <memory>
#include <string>
#include <vector>

namespace
{

class LineCollector final : public FunctionBase
{
public:
    explicit LineCollector(std::vector<std::string>* out) : mpOut(out) {}
    bool Equals(const FunctionBase* other) const override { return other == this; }
    void Call(const void* arg, MetaClassDescription*) override
    {
        mpOut->emplace_back(static_cast<const TextBuffer::Line*>(arg)->GetText());
    }

private:
    std::vector<std::string>* mpOut;
};

class PerformanceCounterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        console.GetListeners().AddCallback(new LineCollector(&lines));
        SetEngineConsole(&console);
    }
    void TearDown() override { SetEngineConsole(nullptr); }

    std::vector<std::string> lines;
    ConsoleBase console;
};

TEST_F(PerformanceCounterTest, ConstructingAndDestroyingLeavesTheGlobalListAsItWas)
{
    LinkedList<PerfCounter>& list = PerfCounter::GetCounterList();
    const int32_t count = list.GetCount();
    PerfCounter* const tail = list.GetTail();
    {
        String name("Scoped");
        PerfCounter counter(std::move(name));
        EXPECT_TRUE(name.empty()); // the argument is consumed
        EXPECT_STREQ(counter.GetName().c_str(), "Scoped");
        EXPECT_EQ(list.GetCount(), count + 1);
        EXPECT_EQ(list.GetTail(), &counter);
        EXPECT_EQ(counter.mField0, 0u);
        EXPECT_EQ(counter.mField1, 0u);
    }
    EXPECT_EQ(list.GetCount(), count);
    EXPECT_EQ(list.GetTail(), tail);
}

TEST_F(PerformanceCounterTest, TopCounterHeadsTheStackFromProcessStart)
{
    PerfCounter& top = GetTopPerfCounter();
    EXPECT_STREQ(top.GetName().c_str(), "top");
    DArray<PerfCounter*>& stack = PerfCounter::GetCounterStack();
    ASSERT_GE(stack.GetSize(), 1);
    EXPECT_EQ(stack[0], &top);
    bool listed = false;
    for (PerfCounter* c = PerfCounter::GetCounterList().GetHead(); c != nullptr; c = LinkedList<PerfCounter>::Next(c))
        listed = listed || c == &top;
    EXPECT_TRUE(listed);
}

TEST_F(PerformanceCounterTest, ReportWithoutChildrenWritesNothing)
{
    PerfCounter counter("Lonely");
    const int32_t indent = PerfCounter::GetReportIndent();
    counter.Report(1.0f);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(PerfCounter::GetReportIndent(), indent);
}

TEST_F(PerformanceCounterTest, ReportWalksChildrenInAddressOrderWithIndentation)
{
    auto first = std::make_unique<PerfCounter>("ChildA");
    auto second = std::make_unique<PerfCounter>("ChildB");
    PerfCounter grandchild("Grandchild");
    PerfCounter parent("Parent");
    PerfCounter* low = first.get() < second.get() ? first.get() : second.get();
    PerfCounter* high = first.get() < second.get() ? second.get() : first.get();
    parent.GetChildren()[high].mTime = 0.25f;
    parent.GetChildren()[low].mTime = 0.5f;
    low->GetChildren()[&grandchild].mTime = 0.125f;

    parent.Report(0.0001f); // at the threshold: no closing line for the parent
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], std::string(4, ' ') + low->GetName().c_str() + " 0.500000");
    EXPECT_EQ(lines[1], std::string(8, ' ') + "Grandchild 0.125000");
    // low's own closing line, at the indentation of its children
    EXPECT_EQ(lines[2], std::string(8, ' ') + low->GetName().c_str() + " 0.500000");
    EXPECT_EQ(lines[3], std::string(4, ' ') + high->GetName().c_str() + " 0.250000");
    EXPECT_EQ(PerfCounter::GetReportIndent(), 0);

    lines.clear();
    parent.Report(2.0f);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[4], std::string(4, ' ') + "Parent 2.000000");
    EXPECT_EQ(PerfCounter::GetReportIndent(), 0);
}

TEST_F(PerformanceCounterTest, ChildRecordsReadTheClockWhenMade)
{
    const int64_t before = static_cast<int64_t>(os::MonotonicTicks());
    PerfCounter::ChildCallInfo info;
    PerfCounter parent("Parent");
    PerfCounter child("Child");
    PerfCounter::ChildCallInfo& inserted = parent.GetChildren()[&child];
    const int64_t after = static_cast<int64_t>(os::MonotonicTicks());
    for (const PerfCounter::ChildCallInfo* record : {&info, &inserted})
    {
        EXPECT_GE(record->mStartTicks, before);
        EXPECT_LE(record->mStartTicks, after);
        EXPECT_NE(record->mStartTicks, 0);
        EXPECT_EQ(record->mCalls, 0);
        EXPECT_EQ(record->mTime, 0.0f);
    }
}

TEST_F(PerformanceCounterTest, DescriptionsDeleteCountersButNeverMakeThem)
{
    const MetaObjectFunctions* counter = GetMetaClassDescription<PerfCounter>()->mpVTable;
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->mpNew, nullptr);
    EXPECT_EQ(counter->mpConstruct, nullptr);
    EXPECT_EQ(counter->mpCopyConstruct, nullptr);
    ASSERT_NE(counter->mpDelete, nullptr);

    const int32_t count = PerfCounter::GetCounterList().GetCount();
    counter->mpDelete(new PerfCounter("Deleted through the description"));
    EXPECT_EQ(PerfCounter::GetCounterList().GetCount(), count);

    const MetaObjectFunctions* info = GetMetaClassDescription<PerfCounter::ChildCallInfo>()->mpVTable;
    ASSERT_NE(info, nullptr);
    ASSERT_NE(info->mpConstruct, nullptr);
    alignas(PerfCounter::ChildCallInfo) unsigned char storage[sizeof(PerfCounter::ChildCallInfo)] = {};
    info->mpConstruct(storage);
    EXPECT_NE(reinterpret_cast<PerfCounter::ChildCallInfo*>(storage)->mStartTicks, 0);
}

TEST(PerfCounterTest, FunctionLocalKeyIsMadeOnceWhenReachedFromSeveralThreads)
{
    std::atomic<bool> go{false};
    std::vector<const void*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
    {
        threads.emplace_back([&, i] {
            while (!go.load())
            {
            }
            seen[i] = &GetTopPerfCounter();
            EXPECT_EQ(EventLogger::GetEventFrameKey(), Symbol("EventFrame"));
        });
    }
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    for (const void* address : seen)
        EXPECT_EQ(address, seen[0]);
}

} // namespace
