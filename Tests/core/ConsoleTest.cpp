#include "core/diag/ConsoleBase.h"
#include "core/diag/Diagnostics.h"
#include "core/diag/TextBuffer.h"
#include "core/object/FunctionBase.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{

struct SeenLine
{
    std::string text;
    int32_t level;
    const char* category;
};

// A listener that copies every line it is handed (the ring passes the line record itself).
class RecordingListener final : public FunctionBase
{
public:
    explicit RecordingListener(std::vector<SeenLine>* out) : mpOut(out) {}
    bool Equals(const FunctionBase* other) const override { return other == this; }
    void Call(const void* arg, MetaClassDescription* description) override
    {
        EXPECT_EQ(description, TextBuffer::Line::spDescription);
        const auto* line = static_cast<const TextBuffer::Line*>(arg);
        mpOut->push_back({std::string(line->GetText()), line->mLevel, line->mpCategory});
    }

private:
    std::vector<SeenLine>* mpOut;
};

// Complete, live lines of the history from oldest to newest (the current line excluded).
std::vector<std::string> HistoryLines(const TextBuffer& history)
{
    std::vector<std::string> lines;
    int guard = 0;
    for (const TextBuffer::Line* line = history.GetFirstLine(); line != nullptr && line != history.GetCurrentLine();
         line = history.GetNextLine(line))
    {
        if (++guard > 1000)
        {
            ADD_FAILURE() << "history ring does not come back to the current line";
            break;
        }
        if (!line->IsStale())
            lines.emplace_back(line->GetText());
    }
    return lines;
}

class ConsoleThreadedTest : public ::testing::Test
{
protected:
    void SetUp() override { console.GetListeners().AddCallback(new RecordingListener(&seen)); }

    std::vector<SeenLine> seen;
    ConsoleBase console;
};

TEST_F(ConsoleThreadedTest, CompletedLineIsReportedOnceAndTheRestStaysCurrent)
{
    for (char c : std::string("ab\ncd"))
        EXPECT_TRUE(console.PutChar(c));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, "ab");
    EXPECT_STREQ(console.GetHistory().GetCurrentLine()->GetText(), "cd");
    EXPECT_EQ(HistoryLines(console.GetHistory()), std::vector<std::string>{"ab"});
}

TEST_F(ConsoleThreadedTest, ListenersSeeTheLevelAndCategorySetWhenTheLineEnds)
{
    console.SetLevelAndCategory(LogLevel::Ordinary, nullptr);
    console.Write("begun at level 0");
    console.SetLevelAndCategory(LogLevel::Warning, "ScriptError");
    console.Write(" ended at level 3\n");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, "begun at level 0 ended at level 3");
    EXPECT_EQ(seen[0].level, 3);
    EXPECT_STREQ(seen[0].category, "ScriptError");
}

TEST_F(ConsoleThreadedTest, ConstructionDefaults)
{
    EXPECT_STREQ(console.GetName().c_str(), "Unnamed console");
    EXPECT_EQ(console.GetLevel(), LogLevel::Ordinary);
    EXPECT_EQ(console.GetCategory(), nullptr);
    EXPECT_EQ(console.GetVerbosity(), 0);
    EXPECT_FALSE(console.mFlag0);
    EXPECT_TRUE(console.mFlag1);
    EXPECT_TRUE(console.flags() & std::ios_base::unitbuf);
    EXPECT_EQ(console.GetHistory().GetSize(), 2048);
}

TEST_F(ConsoleThreadedTest, StreamInsertionReachesTheHistoryAtOnce)
{
    console << "value " << 42 << ' ' << 1.5 << '\n';
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, "value 42 1.5");
    console << "no newline";
    EXPECT_STREQ(console.GetHistory().GetCurrentLine()->GetText(), "no newline");
}

TEST_F(ConsoleThreadedTest, StringsAndSymbolsAreWrittenNotDropped)
{
    console << String("text of a String") << "\n";
    console << Symbol(uint64_t{1234}) << "\n";
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].text, "text of a String");
    EXPECT_EQ(seen[1].text, "1234");
}

TEST_F(ConsoleThreadedTest, NotifyListenersReportsTheCurrentLineWithoutEndingIt)
{
    console.SetLevelAndCategory(LogLevel::Diagnostic, "Cache");
    console.Write("partial");
    console.NotifyListeners();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, "partial");
    EXPECT_EQ(seen[0].level, 2);
    console.Write(" more");
    EXPECT_STREQ(console.GetHistory().GetCurrentLine()->GetText(), "partial more");
}

TEST(ConsoleFormatThreadedTest, PrintDeliversOnly8191Characters)
{
    // Lines of 99 characters and a newline: what was delivered is the complete lines plus the
    // current line.
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += std::string(99, static_cast<char>('a' + i % 26)) + "\n";
    ASSERT_EQ(text.size(), 10000u);
    std::vector<SeenLine> seen;
    ConsoleBase console;
    console.GetListeners().AddCallback(new RecordingListener(&seen));
    console.Printf("%s", text.c_str());
    size_t delivered = seen.size() * 100; // complete lines with their newlines
    delivered += std::strlen(console.GetHistory().GetCurrentLine()->GetText());
    EXPECT_EQ(delivered, 8191u);
}

TEST(TextBufferTest, ManyShortLinesKeepTheNewest)
{
    TextBuffer history;
    ASSERT_TRUE(history.Init(2048));
    for (int i = 0; i < 500; ++i)
    {
        char line[32];
        std::snprintf(line, sizeof(line), "line %03d\n", i);
        history.PutString(line);
    }
    const std::vector<std::string> lines = HistoryLines(history);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "line 499");
    // Consecutive and ending with the newest: only the oldest were overwritten.
    for (size_t i = 0; i < lines.size(); ++i)
    {
        char expected[32];
        std::snprintf(expected, sizeof(expected), "line %03d", static_cast<int>(500 - lines.size() + i));
        EXPECT_EQ(lines[i], expected);
    }
    // Each record is 32 + 9 bytes, 48 with its alignment; the ring holds about 2048 / 48 of them.
    EXPECT_GE(lines.size(), 38u);
    EXPECT_LE(lines.size(), 43u);
}

TEST(TextBufferTest, LineReachingTheEndMovesToTheStartIntactAndLeavesAStaleCopy)
{
    TextBuffer history;
    ASSERT_TRUE(history.Init(256));
    history.PutString((std::string(100, 'f') + "\n").c_str()); // record 0..133, the next at 136
    const TextBuffer::Line* before = history.GetCurrentLine();
    ASSERT_EQ(reinterpret_cast<const char*>(before), history.GetStart() + 136);
    // 87 characters fit after the header at 136; the 88th moves the line to the start.
    const std::string moved(95, 'm');
    history.PutString(moved.c_str());
    const TextBuffer::Line* after = history.GetCurrentLine();
    EXPECT_EQ(static_cast<const void*>(after), static_cast<const void*>(history.GetStart()));
    EXPECT_EQ(std::string(after->GetText()), moved);
    EXPECT_TRUE(before->IsStale());
    EXPECT_EQ(std::string(before->GetText()), std::string(87, 'm'));

    history.PutChar('\n');
    // The moved line overwrote the first line, and the stale copy is no line of the history.
    EXPECT_EQ(HistoryLines(history), std::vector<std::string>{moved});
}

TEST(TextBufferTest, SingleOverlongLineKeepsWhatFits)
{
    TextBuffer history;
    ASSERT_TRUE(history.Init(2048));
    const std::string text(5000, 'z');
    history.PutString(text.c_str());
    EXPECT_EQ(std::strlen(history.GetCurrentLine()->GetText()), 2048u - 32u - 1u);
    history.PutChar('\n');
    history.PutString("next");
    EXPECT_STREQ(history.GetCurrentLine()->GetText(), "next");
}

TEST(TextBufferTest, TooSmallBufferIsRefused)
{
    TextBuffer history;
    EXPECT_FALSE(history.Init(32));
    history.PutString("ignored\n"); // nothing to write to, nothing breaks
    EXPECT_EQ(history.GetFirstLine(), nullptr);
}

TEST(EngineConsoleTest, DeletingTheConsoleClearsTheEngineWidePointer)
{
    auto* console = new ConsoleBase;
    SetEngineConsole(console);
    EXPECT_EQ(GetEngineConsole(), console);
    delete console;
    EXPECT_EQ(GetEngineConsole(), nullptr);
    EngineLog(LogLevel::Ordinary, nullptr, "nothing to write to %d\n", 1); // must not touch the deleted console
    EngineLog(LogLevel::Report, nullptr, "nor here\n");

    // Deleting a console that is not the engine's leaves the engine's in place.
    ConsoleBase engine;
    SetEngineConsole(&engine);
    delete new ConsoleBase;
    EXPECT_EQ(GetEngineConsole(), &engine);
    SetEngineConsole(nullptr);
}

TEST(EngineConsoleTest, LevelOneAndTwoMessagesReachTheListeners)
{
    std::vector<SeenLine> seen;
    ConsoleBase console;
    console.GetListeners().AddCallback(new RecordingListener(&seen));
    SetEngineConsole(&console);
    console.SetLevelAndCategory(LogLevel::Ordinary, "Cache");
    EngineLog(LogLevel::Report, nullptr, "level one\n");
    EngineLog(LogLevel::Diagnostic, nullptr, "level two\n");
    EngineLog(LogLevel::Ordinary, nullptr, "level %s\n", "zero");
    SetEngineConsole(nullptr);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].text, "level one");
    EXPECT_EQ(seen[0].level, 1);
    EXPECT_EQ(seen[0].category, nullptr);
    EXPECT_EQ(seen[1].text, "level two");
    EXPECT_EQ(seen[1].level, 2);
    EXPECT_EQ(seen[2].text, "level zero");
    EXPECT_EQ(seen[2].level, 0);
}

TEST(EngineConsoleTest, WritesFromSeveralThreadsKeepEveryLineWhole)
{
    std::vector<SeenLine> seen;
    ConsoleBase console;
    console.GetListeners().AddCallback(new RecordingListener(&seen));
    SetEngineConsole(&console);
    constexpr int kThreads = 6;
    constexpr int kLines = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([t, &console] {
            for (int i = 0; i < kLines; ++i)
            {
                switch (i % 3)
                {
                case 0: EngineLog(LogLevel::Ordinary, nullptr, "thread %d line %d\n", t, i); break;
                case 1: console.Printf("thread %d line %d\n", t, i); break;
                default:
                {
                    char text[64];
                    std::snprintf(text, sizeof(text), "thread %d line %d\n", t, i);
                    console.Write(text);
                    break;
                }
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    SetEngineConsole(nullptr);

    ASSERT_EQ(seen.size(), static_cast<size_t>(kThreads * kLines));
    std::set<std::string> unique;
    for (const SeenLine& line : seen)
    {
        int t = -1;
        int i = -1;
        char tail = 0;
        EXPECT_EQ(std::sscanf(line.text.c_str(), "thread %d line %d%c", &t, &i, &tail), 2) << line.text;
        unique.insert(line.text);
    }
    EXPECT_EQ(unique.size(), static_cast<size_t>(kThreads * kLines));
}

} // namespace
