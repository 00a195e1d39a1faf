#include "app/shell/ConsoleEcho.h"

#include "core/diag/ConsoleBase.h"
#include "core/diag/LogLevel.h"
#include "core/diag/TextBuffer.h"
#include "core/object/FunctionBase.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace
{

// The console has no severity of its own: errors and refused data are written at the ordinary
// level, and a subsystem's summary of what went wrong at the report level.
constexpr int32_t kEchoErrorLevel = static_cast<int32_t>(LogLevel::Ordinary);
constexpr int32_t kEchoWarningLevel = static_cast<int32_t>(LogLevel::Report);
constexpr int32_t kEchoTraceLevel = static_cast<int32_t>(LogLevel::Diagnostic);

std::atomic<bool> gEchoEnabled{false};
std::atomic<int> gEchoErrors{0};
std::atomic<int> gEchoWarnings{0};
constexpr int kTracedCategoryCount = 4;
std::atomic<const char*> gTraceCategories[kTracedCategoryCount] = {};

bool IsTracedCategory(const char* category)
{
    if (category == nullptr)
        return false;
    for (const std::atomic<const char*>& slot : gTraceCategories)
    {
        const char* traced = slot.load();
        if (traced != nullptr && std::strcmp(traced, category) == 0)
            return true;
    }
    return false;
}

class StderrEchoListener final : public FunctionBase
{
public:
    bool Equals(const FunctionBase* other) const override { return other == this; }
    void Call(const void* arg, MetaClassDescription*) override
    {
        const auto* line = static_cast<const TextBuffer::Line*>(arg);
        if (line == nullptr)
            return;
        if (line->mLevel == kEchoTraceLevel && IsTracedCategory(line->mpCategory))
        {
            std::fprintf(stderr, "engine: trace [%s] %s\n", line->mpCategory, line->GetText());
            return;
        }
        if (line->mLevel > kEchoWarningLevel)
            return;
        const bool error = line->mLevel <= kEchoErrorLevel;
        (error ? gEchoErrors : gEchoWarnings).fetch_add(1, std::memory_order_relaxed);
        const char* category = line->mpCategory != nullptr && *line->mpCategory != '\0' ? line->mpCategory : "-";
        // One write per line, so that lines from several threads stay whole.
        std::fprintf(stderr, "engine: %s [%s] %s\n", error ? "error" : "warning", category, line->GetText());
    }
};

} // namespace

void ConsoleEcho::Enable(bool enabled)
{
    gEchoEnabled.store(enabled);
}

void ConsoleEcho::TraceCategory(const char* category)
{
    if (category == nullptr)
    {
        for (std::atomic<const char*>& slot : gTraceCategories)
            slot.store(nullptr);
        return;
    }
    for (std::atomic<const char*>& slot : gTraceCategories)
    {
        const char* traced = slot.load();
        if (traced != nullptr && std::strcmp(traced, category) == 0)
            return;
        if (traced == nullptr)
        {
            slot.store(category);
            return;
        }
    }
}

bool ConsoleEcho::IsEnabled()
{
    return gEchoEnabled.load();
}

void ConsoleEcho::Attach(ConsoleBase* console)
{
    if (console == nullptr || !IsEnabled())
        return;
    console->GetListeners().AddCallback(new StderrEchoListener);
}

int ConsoleEcho::GetErrorCount()
{
    return gEchoErrors.load();
}

int ConsoleEcho::GetWarningCount()
{
    return gEchoWarnings.load();
}

void ConsoleEcho::ResetCounts()
{
    gEchoErrors.store(0);
    gEchoWarnings.store(0);
}

void ConsoleEcho::WriteClosingLine(int exitCode)
{
    const int errors = GetErrorCount();
    const int warnings = GetWarningCount();
    std::fprintf(stderr, "engine: the run ended with %d: %d error%s, %d warning%s\n", exitCode, errors,
                 errors == 1 ? "" : "s", warnings, warnings == 1 ? "" : "s");
}
