#pragma once

// Shared pieces of the shell's tests: a recorder of the step tables' trace, a clock the test moves,
// and golden files.

#include "app/GameEngine.h"
#include "app/shell/EngineSteps.h"
#include "core/diag/EngineClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Every traced row as "<table> <id> <name> (<owner>)", in order.
class StepTraceRecorder
{
public:
    StepTraceRecorder() { SetEngineStepTraceHook(&Record); }
    ~StepTraceRecorder() { SetEngineStepTraceHook(nullptr); }
    StepTraceRecorder(const StepTraceRecorder&) = delete;
    StepTraceRecorder& operator=(const StepTraceRecorder&) = delete;

    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> sLines;
        return sLines;
    }
    void Clear() { Lines().clear(); }

private:
    static void Record(EngineStepTable table, const EngineStep& step)
    {
        Lines().push_back(std::string(GetEngineStepTableName(table)) + " " + step.id + " " + step.name + " (" +
                          step.owner + ")");
    }
};

// The engine clock, in milliseconds the test sets.
class ManualEngineClock
{
public:
    ManualEngineClock()
    {
        Now().store(1000);
        SetEngineClockSource(&Read, 1000);
    }
    ~ManualEngineClock() { SetEngineClockSource(nullptr, 0); }
    ManualEngineClock(const ManualEngineClock&) = delete;
    ManualEngineClock& operator=(const ManualEngineClock&) = delete;

    void Set(uint64_t milliseconds) { Now().store(milliseconds); }
    void Advance(uint64_t milliseconds) { Now().fetch_add(milliseconds); }

private:
    static std::atomic<uint64_t>& Now()
    {
        static std::atomic<uint64_t> sNow{0};
        return sNow;
    }
    static uint64_t Read() { return Now().load(); }
};

// The lines of a golden file of Tests/app/golden/ (empty lines and '#' comments left out).
inline std::vector<std::string> ReadGoldenLines(const char* name)
{
    std::vector<std::string> lines;
    std::ifstream file(std::string(ENGINE_APP_GOLDEN_DIR) + "/" + name);
    std::string line;
    while (std::getline(file, line))
    {
        if (!line.empty() && line[0] != '#')
            lines.push_back(line);
    }
    return lines;
}

// Lists both sides line by line where they differ, so a failing trace reads as a diff.
inline void ExpectSameLines(const std::vector<std::string>& expected, const std::vector<std::string>& actual)
{
    ASSERT_FALSE(expected.empty()) << "golden file missing or empty";
    const size_t count = std::max(expected.size(), actual.size());
    for (size_t i = 0; i < count; ++i)
    {
        const std::string want = i < expected.size() ? expected[i] : "<nothing>";
        const std::string got = i < actual.size() ? actual[i] : "<nothing>";
        EXPECT_EQ(want, got) << "line " << i + 1;
        if (want != got)
            return;
    }
}
