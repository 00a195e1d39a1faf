// Acting commands: parsing a command of three to six words with the project's agent map of 200
// entries (actor "Actor<i>" plays agent "Agent<i>"; no agents in a scene), every word through the
// classifier's rules (an actor is looked for in the map) and the grammar, beside strtok_r splitting
// the same text with one lookup per word in a 40-entry std::map of transitions and one case-folded
// lookup in a 200-entry std::map of actors, and beside the same split walking the map's entries for
// each word as the agent map itself must.

#include <benchmark/benchmark.h>

#include <strings.h>

#include <cstring>
#include <map>
#include <string>

#include "chore/ActingCommand.h"
#include "chore/ActingTestSupport.h"
#include "chore/AgentMap.h"
#include "chore/ChoreStartUp.h"
#include "chore/ProjectAgentMap.h"

namespace
{
const char* const kActingBenchCommands[] = {"look at cam", "slightly look at cam", "stop look at cam now",
                                            "pause 2 then stop look", "act slightly Intensity_high very soon now"};

void StartActingCommandBench()
{
    static const bool sStarted = StartUpToChore();
    (void)sStarted;
}

constexpr int kActingBenchActors = 200;

void BM_ActingCommandParse_Engine(benchmark::State& state)
{
    StartActingCommandBench();
    // The project's preferences name an agent map of 200 entries, for this benchmark only.
    ResetProjectAgentMap();
    ActingPrefsScope prefs;
    CachedActingObject<AgentMap> map("bench_acting.amap");
    for (int a = 0; a < kActingBenchActors; ++a)
        map.object.SetActor(String(("Actor" + std::to_string(a)).c_str()),
                            String(("Agent" + std::to_string(a)).c_str()));
    prefs.Prefs().SetKeyValue(Symbol(kAgentMapKey), String("bench_acting.amap"));
    if (GetProjectAgentMap().GetObject() != &map.object)
    {
        ResetProjectAgentMap();
        state.SkipWithError("the agent map is not the project's");
        return;
    }
    String texts[5];
    for (int i = 0; i < 5; ++i)
        texts[i] = kActingBenchCommands[i];
    const String actor;
    int i = 0;
    for (auto _ : state)
    {
        ActingCommand command;
        benchmark::DoNotOptimize(ParseActingCommands(command, texts[i], actor));
        i = (i + 1) % 5;
    }
    ResetProjectAgentMap();
}
BENCHMARK(BM_ActingCommandParse_Engine);

struct ActingActorNameLess
{
    bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

void BM_ActingCommandParse_StrtokMaps(benchmark::State& state)
{
    std::map<std::string, std::string> transitions;
    for (int s = 0; s < 40; ++s)
        transitions["STATE" + std::to_string(s % 10) + "/class" + std::to_string(s)] = "STATE" + std::to_string(s);
    std::map<std::string, std::string, ActingActorNameLess> actors;
    for (int a = 0; a < kActingBenchActors; ++a)
        actors["Actor" + std::to_string(a)] = "Agent" + std::to_string(a);
    char buffer[128];
    int i = 0;
    for (auto _ : state)
    {
        std::strncpy(buffer, kActingBenchCommands[i], sizeof(buffer) - 1);
        buffer[sizeof(buffer) - 1] = '\0';
        char* save = nullptr;
        int found = 0;
        for (char* word = strtok_r(buffer, ", ", &save); word != nullptr; word = strtok_r(nullptr, ", ", &save))
        {
            found += actors.count(word) != 0 ? 1 : 0;
            found += transitions.count(std::string("STATE0/") + word) != 0 ? 1 : 0;
        }
        benchmark::DoNotOptimize(found);
        i = (i + 1) % 5;
    }
}
BENCHMARK(BM_ActingCommandParse_StrtokMaps);

// The floor of the actor question as the agent map answers it: the map's entries walked in key order
// and the first whose actor equals the word ignoring case gives its agent's name (an entry's actor of
// another length is passed over at once). The same split and transition lookups as StrtokMaps; only
// the actor lookup is the walk instead of a case-folded ordered map.
void BM_ActingCommandParse_ActorWalkFloor(benchmark::State& state)
{
    std::map<std::string, std::string> transitions;
    for (int s = 0; s < 40; ++s)
        transitions["STATE" + std::to_string(s % 10) + "/class" + std::to_string(s)] = "STATE" + std::to_string(s);
    // Keyed by agent name, as the map stores its entries; the value is the entry's actor.
    std::map<std::string, std::string> entries;
    for (int a = 0; a < kActingBenchActors; ++a)
        entries["Agent" + std::to_string(a)] = "Actor" + std::to_string(a);
    char buffer[128];
    int i = 0;
    for (auto _ : state)
    {
        std::strncpy(buffer, kActingBenchCommands[i], sizeof(buffer) - 1);
        buffer[sizeof(buffer) - 1] = '\0';
        char* save = nullptr;
        int found = 0;
        for (char* word = strtok_r(buffer, ", ", &save); word != nullptr; word = strtok_r(nullptr, ", ", &save))
        {
            const size_t length = std::strlen(word);
            std::string agent;
            for (const auto& [name, actor] : entries)
                if (actor.size() == length && strcasecmp(actor.c_str(), word) == 0)
                {
                    agent = name;
                    break;
                }
            found += agent.empty() ? 0 : 1;
            found += transitions.count(std::string("STATE0/") + word) != 0 ? 1 : 0;
        }
        benchmark::DoNotOptimize(found);
        i = (i + 1) % 5;
    }
}
BENCHMARK(BM_ActingCommandParse_ActorWalkFloor);
} // namespace
