#pragma once

#include "containers/DArray.h"
#include "containers/Map.h"
#include "core/object/ListNode.h"
#include "core/text/String.h"

#include <cstdint>

// A named, timed section of the engine ("GameEngine::Loop", "Rendering") arranged in a call tree:
// each counter keeps one record per child counter called inside it. Every counter of the process
// sits in one global list; the root "top" heads the tree. Counters are static objects: made and
// destroyed during static construction and destruction (and on the first frame for the
// function-local ones), so nothing here takes a lock.
class PerfCounter : public ListNode<PerfCounter>
{
public:
    // One child entry. Made without a value, it reads the high-resolution counter for its start.
    struct ChildCallInfo
    {
        ChildCallInfo();
        int64_t mStartTicks;
        int32_t mCalls = 0;
        float mTime = 0.0f; // passed to the child as its time by Report
    };

    using ChildMap = Map<PerfCounter*, ChildCallInfo>;

    // Takes the name's text and leaves the argument empty.
    explicit PerfCounter(String&& name);
    explicit PerfCounter(const char* name);
    ~PerfCounter();
    PerfCounter(const PerfCounter&) = delete;
    PerfCounter& operator=(const PerfCounter&) = delete;

    // Writes the subtree of children to the engine console, one line per child and, when there are
    // children and time is above 0.0001, one closing line for this counter.
    void Report(float time);

    const String& GetName() const { return mName; }
    ChildMap& GetChildren() { return mChildren; }

    static LinkedList<PerfCounter>& GetCounterList();
    // The counter stack; "top" is pushed at process start and stays.
    static DArray<PerfCounter*>& GetCounterStack();
    static int32_t GetReportIndent();

    uint64_t mField0 = 0;

private:
    void Link();

    String mName;

public:
    uint64_t mField1 = 0;

private:
    ChildMap mChildren;
};

// The root of the performance-counter tree, "top"; it is also the bottom of the counter stack.
PerfCounter& GetTopPerfCounter();

// A counter can be destroyed and deleted through its description, never created or copied.
template <>
struct MetaTypeDescriber<PerfCounter>
{
    static void Describe(MetaClassDescription* pDescription);
};

template <>
struct MetaTypeDescriber<PerfCounter::ChildCallInfo>
{
    static void Describe(MetaClassDescription* pDescription);
};
