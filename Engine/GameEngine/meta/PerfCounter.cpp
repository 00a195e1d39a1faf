#include "meta/PerfCounter.h"

#include "core/diag/ConsoleBase.h"
#include "meta/MetaDescriptionTables.h"
#include "os/Clock.h"

namespace
{

int32_t gReportIndent = 0;

void WriteReportLine(const String& name, float time)
{
    ConsoleBase* console = GetEngineConsole();
    if (console == nullptr)
        return;
    console->Lock();
    console->SetLevelAndCategory(LogLevel::Ordinary, nullptr);
    for (int32_t i = 0; i < gReportIndent; ++i)
        console->PutChar(' ');
    *console << name;
    console->Printf(" %.6f\n", static_cast<double>(time));
    console->Unlock();
}

void DeleteCounter(void* object)
{
    delete static_cast<PerfCounter*>(object);
}

void DestroyCounter(void* object)
{
    if (object != nullptr)
        static_cast<PerfCounter*>(object)->~PerfCounter();
}

constexpr MetaObjectFunctions kCounterFunctions = {nullptr, &DeleteCounter, nullptr, nullptr, &DestroyCounter, nullptr};

} // namespace

void MetaTypeDescriber<PerfCounter>::Describe(MetaClassDescription* pDescription)
{
    pDescription->Initialize("PerfCounter");
    pDescription->mClassSize = static_cast<int32_t>(sizeof(PerfCounter));
    pDescription->mpVTable = &kCounterFunctions;
}

void MetaTypeDescriber<PerfCounter::ChildCallInfo>::Describe(MetaClassDescription* pDescription)
{
    // Made, constructed and copied through the description; construction reads the clock.
    BeginDescription<PerfCounter::ChildCallInfo>(pDescription, "PerfCounter::ChildCallInfo");
}

PerfCounter::ChildCallInfo::ChildCallInfo() : mStartTicks(static_cast<int64_t>(os::MonotonicTicks())) {}

PerfCounter::PerfCounter(String&& name) : mName(name)
{
    name.clear();
    Link();
}

PerfCounter::PerfCounter(const char* name) : mName(name)
{
    Link();
}

void PerfCounter::Link()
{
    GetCounterList().AddTail(this);
}

PerfCounter::~PerfCounter()
{
    GetCounterList().Remove(this);
}

LinkedList<PerfCounter>& PerfCounter::GetCounterList()
{
    static LinkedList<PerfCounter> sList;
    return sList;
}

DArray<PerfCounter*>& PerfCounter::GetCounterStack()
{
    static DArray<PerfCounter*> sStack;
    return sStack;
}

int32_t PerfCounter::GetReportIndent()
{
    return gReportIndent;
}

void PerfCounter::Report(float time)
{
    gReportIndent += 4;
    for (auto& child : mChildren)
    {
        WriteReportLine(child.first->mName, child.second.mTime);
        child.first->Report(child.second.mTime);
    }
    if (!mChildren.empty() && time > 0.0001f)
        WriteReportLine(mName, time);
    gReportIndent -= 4;
}

namespace
{

// Made at process start and put on the counter stack for the life of the process.
struct TopCounter
{
    TopCounter() : counter("top") { PerfCounter::GetCounterStack().Push(&counter); }
    PerfCounter counter;
};

TopCounter gTopCounter;

} // namespace

PerfCounter& GetTopPerfCounter()
{
    return gTopCounter.counter;
}
