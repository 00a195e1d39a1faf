// Wildcard matching: the engine's matcher beside glibc's fnmatch (case folded) on the same
// patterns. The many-stars pair is the case that costs a backtracking matcher pattern x text steps.

#include "core/text/String.h"

#include <benchmark/benchmark.h>

#include <fnmatch.h>

#include <string>
#include <vector>

namespace
{
// "*a*a*...*a*b": stars + 1 runs, none of which can end a match in a text of 'a' only.
std::string ManyStars(int stars)
{
    std::string pattern;
    for (int i = 0; i < stars; ++i)
        pattern += "*a";
    return pattern + "*b";
}

void BM_WildcardManyStars_Engine(benchmark::State& state)
{
    const std::string pattern = ManyStars(static_cast<int>(state.range(0)));
    const std::string text(static_cast<size_t>(state.range(1)), 'a');
    for (auto _ : state)
        benchmark::DoNotOptimize(String::MatchesWildcard(pattern.c_str(), text.c_str(), nullptr, 0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(1));
}

void BM_WildcardManyStars_Fnmatch(benchmark::State& state)
{
    const std::string pattern = ManyStars(static_cast<int>(state.range(0)));
    const std::string text(static_cast<size_t>(state.range(1)), 'a');
    for (auto _ : state)
        benchmark::DoNotOptimize(fnmatch(pattern.c_str(), text.c_str(), FNM_CASEFOLD));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(1));
}

// Resource names as a listing sees them, against an extension pattern.
std::vector<std::string> ListingNames()
{
    static const char* const kStems[] = {"Agent_Hand_L", "module_scene", "env_forest_night", "ui_button"};
    static const char* const kExtensions[] = {".prop", ".PROP", ".d3dtx", ".scene", ".lua"};
    std::vector<std::string> names;
    for (int i = 0; i < 200; ++i)
        names.push_back(std::string(kStems[i % 4]) + std::to_string(i) + kExtensions[i % 5]);
    return names;
}

void BM_WildcardListing_Engine(benchmark::State& state)
{
    const std::vector<std::string> names = ListingNames();
    for (auto _ : state)
    {
        int hits = 0;
        for (const std::string& name : names)
            hits += String::MatchesWildcard("*hand*.prop", name.c_str(), nullptr, 0);
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * names.size()));
}

void BM_WildcardListing_Fnmatch(benchmark::State& state)
{
    const std::vector<std::string> names = ListingNames();
    for (auto _ : state)
    {
        int hits = 0;
        for (const std::string& name : names)
            hits += fnmatch("*hand*.prop", name.c_str(), FNM_CASEFOLD) == 0;
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * names.size()));
}
} // namespace

BENCHMARK(BM_WildcardManyStars_Engine)->Args({40, 20000})->Args({8, 1000});
BENCHMARK(BM_WildcardManyStars_Fnmatch)->Args({40, 20000})->Args({8, 1000});
BENCHMARK(BM_WildcardListing_Engine);
BENCHMARK(BM_WildcardListing_Fnmatch);
