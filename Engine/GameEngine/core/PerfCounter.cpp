#include "core/PerfCounter.h"

#include "core/ConsoleBase.h"
#include "os/Clock.h"

namespace {

int32_t gReportIndent = 0;

void WriteReportLine(const String& name, float time)
{
    ConsoleBase* console = GetEngineConsole();
    if (console == nullptr)
        return;
    console->Lock();
    console->SetLevelAndCategory(0, nullptr);
    for (int32_t i = 0; i < gReportIndent; ++i)
        console->PutChar(' ');
    *console << name;
    console->Printf(" %.6f\n", static_cast<double>(time));
    console->Unlock();
}

} // namespace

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
