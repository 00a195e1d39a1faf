// A playing line's text split into its pieces: the acting commands between "{" and "}" with their
// places in the line (the pauses and acting a line plays are read from them), the remarks between
// "[" and "]", and the text the subtitle shows (every remark, then every command, removed with the
// spaces around it, one space or two after a full stop kept between words, then trimmed). Beside
// the same pieces cut out of a std::string by hand with find, substr and erase. Times are per line,
// over eight lines of dialog with none to four commands and remarks each.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "language/TextAnnotations.h"

namespace
{
const char* const kLineTextBenchLines[] = {
    "Well, {look at ANA} I never thought I'd see you here again.",
    "[quietly] You shouldn't have come. {pause 1.5} Not tonight. {slightly angry}",
    "Hold on. {stop look at cam now} [beat] What did you just say?",
    "I said nothing at all.",
    "{act slightly Intensity_high very soon now} Then who was it? [looks around] {pause 0.5} Who?",
    "[to himself] Of course. [sighs] {look at GUARD} It was always going to be you.  {s 2}",
    "Fine. {pause 2 then stop look}",
    "[shouting] Get down! {act very angry} Everyone, get down! [gunshot] {pause 1} Now!",
};
constexpr size_t kLineTextBenchCount = sizeof(kLineTextBenchLines) / sizeof(kLineTextBenchLines[0]);

void BM_LineTextSplit_Engine(benchmark::State& state)
{
    String lines[kLineTextBenchCount];
    for (size_t i = 0; i < kLineTextBenchCount; ++i)
        lines[i] = kLineTextBenchLines[i];
    DCArray<String> commands;
    DCArray<Range> commandRanges;
    DCArray<String> remarks;
    size_t i = 0;
    for (auto _ : state)
    {
        const String& line = lines[i];
        ExtractDelimitedText(line, commands, "{", "}", &commandRanges);
        ExtractDelimitedText(line, remarks, "[", "]");
        String shown = line;
        StripTextAnnotations(shown);
        benchmark::DoNotOptimize(shown.c_str());
        benchmark::DoNotOptimize(commands.GetSize() + remarks.GetSize());
        i = (i + 1) % kLineTextBenchCount;
    }
}
BENCHMARK(BM_LineTextSplit_Engine);

// The texts inside every open ... close span (unclosed ones dropped), and the spans' first and last
// places when asked.
void HandLineSpans(const std::string& text, char open, char close, std::vector<std::string>& out,
                   std::vector<std::pair<size_t, size_t>>* places)
{
    out.clear();
    if (places != nullptr)
        places->clear();
    for (size_t from = text.find(open); from != std::string::npos; from = text.find(open, from))
    {
        const size_t end = text.find(close, from + 1);
        if (end == std::string::npos)
            break;
        out.push_back(text.substr(from + 1, end - from - 1));
        if (places != nullptr)
            places->emplace_back(from, end);
        from = end + 1;
    }
}

// Removes every open ... close span with the spaces around it beyond the one (two after a full
// stop) that stays between words.
void HandRemoveSpans(std::string& text, char open, char close)
{
    for (size_t d = text.find(open); d != std::string::npos; d = text.find(open))
    {
        size_t e = text.find(close, d + 1);
        if (e == std::string::npos)
            break;
        size_t before = 0;
        while (before < d && text[d - 1 - before] == ' ')
            ++before;
        size_t after = 0;
        while (e + 1 + after < text.size() && text[e + 1 + after] == ' ')
            ++after;
        const bool afterFullStop = d >= before + 1 && text[d - before - 1] == '.';
        const long extra = static_cast<long>(before + after) - (afterFullStop ? 2 : 1);
        if (extra > 0)
        {
            const size_t left = std::min(before, static_cast<size_t>(extra));
            d -= left;
            e += std::min(after, static_cast<size_t>(extra) - left);
        }
        text.erase(d, e - d + 1);
    }
}

// The line's pieces cut by hand; the shown text into `shown`.
void HandSplitLine(const std::string& line, std::vector<std::string>& commands,
                   std::vector<std::pair<size_t, size_t>>& commandPlaces, std::vector<std::string>& remarks,
                   std::string& shown)
{
    HandLineSpans(line, '{', '}', commands, &commandPlaces);
    HandLineSpans(line, '[', ']', remarks, nullptr);
    shown = line;
    HandRemoveSpans(shown, '[', ']');
    HandRemoveSpans(shown, '{', '}');
    const size_t first = shown.find_first_not_of(" \t\r\n");
    shown.erase(0, first == std::string::npos ? shown.size() : first);
    shown.erase(shown.find_last_not_of(" \t\r\n") + 1);
}

// The hand-cut pieces of every line are the engine's (checked before measuring).
bool HandSplitMatchesEngine()
{
    std::vector<std::string> commands, remarks;
    std::vector<std::pair<size_t, size_t>> places;
    std::string shown;
    for (const char* text : kLineTextBenchLines)
    {
        const String line(text);
        DCArray<String> engineCommands, engineRemarks;
        DCArray<Range> engineRanges;
        ExtractDelimitedText(line, engineCommands, "{", "}", &engineRanges);
        ExtractDelimitedText(line, engineRemarks, "[", "]");
        String engineShown = line;
        StripTextAnnotations(engineShown);
        HandSplitLine(text, commands, places, remarks, shown);
        if (shown != engineShown.c_str() || commands.size() != static_cast<size_t>(engineCommands.GetSize()) ||
            remarks.size() != static_cast<size_t>(engineRemarks.GetSize()))
            return false;
        for (size_t c = 0; c < commands.size(); ++c)
            if (commands[c] != engineCommands[static_cast<int32_t>(c)].c_str() ||
                places[c].first != static_cast<size_t>(engineRanges[static_cast<int32_t>(c)].min) ||
                places[c].second != static_cast<size_t>(engineRanges[static_cast<int32_t>(c)].max))
                return false;
        for (size_t r = 0; r < remarks.size(); ++r)
            if (remarks[r] != engineRemarks[static_cast<int32_t>(r)].c_str())
                return false;
    }
    return true;
}

void BM_LineTextSplit_StdString(benchmark::State& state)
{
    if (!HandSplitMatchesEngine())
    {
        state.SkipWithError("the hand-cut pieces differ from the engine's");
        return;
    }
    std::vector<std::string> lines(kLineTextBenchLines, kLineTextBenchLines + kLineTextBenchCount);
    std::vector<std::string> commands;
    std::vector<std::pair<size_t, size_t>> commandPlaces;
    std::vector<std::string> remarks;
    size_t i = 0;
    for (auto _ : state)
    {
        std::string shown;
        HandSplitLine(lines[i], commands, commandPlaces, remarks, shown);
        benchmark::DoNotOptimize(shown.c_str());
        benchmark::DoNotOptimize(commands.size() + remarks.size());
        i = (i + 1) % kLineTextBenchCount;
    }
}
BENCHMARK(BM_LineTextSplit_StdString);
} // namespace
