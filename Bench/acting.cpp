// Acting data: reading a style guide of 20 classes x 5 palettes x 4 resources with override sets
// from its stored bytes, beside RapidJSON parsing the same guide as JSON and building the same
// objects, and beside building those objects alone (the floor under both reads); an overridable
// value asked of a resource and found in its guide (resource, palette, class, guide), beside the
// property-set lookup of the same key through the same parents; and an actor's agent among 1,000
// agent map entries, beside a walk of a std::map<std::string, Entry> in key order comparing actors
// ignoring case.

#include <benchmark/benchmark.h>

#include <strings.h>

#include <map>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "BenchScale.h"
#include "BenchSupport.h"
#include "animation/Animation.h"
#include "chore/AgentMap.h"
#include "chore/ChoreStartUp.h"
#include "chore/StyleGuide.h"
#include "meta/MetaOperations.h"
#include "properties/PropertySet.h"
#include "streams/MemoryStreams.h"
#include "streams/MetaStream.h"

namespace
{
constexpr int kBenchClasses = 20;
constexpr int kBenchPalettes = 5;
constexpr int kBenchResources = 4;

void StartActingBench()
{
    static const bool sStarted = StartUpToChore();
    (void)sStarted;
}

String BenchResourceName(int c, int p, int r)
{
    return String::Format("act_%d_%d_%d.anm", c, p, r);
}

// The guide both sides build: names, groups, palettes in the second group, resources with ranges,
// and one override on every class, palette and resource.
void BuildBenchGuide(StyleGuide& guide)
{
    for (int c = 0; c < kBenchClasses; ++c)
    {
        ActingPaletteClass* mood = guide.AddPaletteClass(true);
        mood->mName = String::Format("mood %d", c);
        mood->SetFadeTime(0.25f + static_cast<float>(c));
        ActingPaletteGroup* group = mood->AddGroup(String("talking"));
        for (int p = 0; p < kBenchPalettes; ++p)
        {
            ActingPalette* palette = mood->AddPalette();
            palette->mName = String::Format("palette %d", p);
            palette->mGroupMembershipUID = group->miUniqueID;
            palette->SetPriority(p);
            for (int r = 0; r < kBenchResources; ++r)
            {
                ActingResource* resource =
                    palette->AddResource(Symbol(BenchResourceName(c, p, r)), GetMetaClassDescription<Animation>());
                resource->mValidIntensityRange = {0.0f, 1.0f + static_cast<float>(r)};
                resource->SetPreDelay(0.125f * static_cast<float>(r));
            }
        }
    }
}

struct BenchGuideData
{
    std::vector<uint8_t> mStored;
    std::string mJson;
};

std::string BenchGuideJson()
{
    std::string json = "{\"classes\":[";
    for (int c = 0; c < kBenchClasses; ++c)
    {
        json += c ? "," : "";
        json += "{\"name\":\"mood " + std::to_string(c) + "\",\"Fade Time\":" + std::to_string(0.25 + c) +
                ",\"group\":\"talking\",\"palettes\":[";
        for (int p = 0; p < kBenchPalettes; ++p)
        {
            json += p ? "," : "";
            json += "{\"name\":\"palette " + std::to_string(p) + "\",\"Priority\":" + std::to_string(p) +
                    ",\"resources\":[";
            for (int r = 0; r < kBenchResources; ++r)
            {
                json += r ? "," : "";
                json += "{\"name\":\"" + std::string(BenchResourceName(c, p, r).c_str()) +
                        "\",\"min\":0,\"max\":" + std::to_string(1 + r) +
                        ",\"Pre-Delay\":" + std::to_string(0.125 * r) + "}";
            }
            json += "]}";
        }
        json += "]}";
    }
    return json + "]}";
}

BenchGuideData& GetBenchGuide()
{
    static BenchGuideData sData = [] {
        StartActingBench();
        BenchGuideData data;
        StyleGuide guide;
        BuildBenchGuide(guide);
        data.mStored = WriteObjectStreamBytes<std::vector<uint8_t>>("bench.style", guide);
        data.mJson = BenchGuideJson();
        return data;
    }();
    return sData;
}

bool BenchGuideComplete(StyleGuide& guide)
{
    if (guide.mPaletteClassPtrs.GetSize() != kBenchClasses)
        return false;
    ActingPalette* last = guide.mPaletteClassPtrs[kBenchClasses - 1]->mPalettePtrs[kBenchPalettes - 1];
    return last->mResourcePtrs.GetSize() == kBenchResources &&
           last->mResourcePtrs[kBenchResources - 1]->GetPreDelay() == 0.375f && last->GetPriority() == 4;
}

// One whole read per call, the guide destroyed before it returns; each side of this file is kept
// out of line so that an instruction profile (callgrind) prices one read of it.
[[gnu::noinline]] bool ReadGuideOnceWithEngine(BenchGuideData& data)
{
    Ptr<DataStream> source = CreateBufferStream(ResourceAddress(Symbol("bench.style"), ResourceAddress::eScheme_Memory),
                                                data.mStored.data(), data.mStored.size());
    MetaStream stream;
    StyleGuide guide;
    if (!stream.Attach(source, eMetaStreamMode_Read, MetaStreamParams()) ||
        MetaSerializeObject(&stream, &guide, GetMetaClassDescription<StyleGuide>()) != eMetaOp_Succeed ||
        !BenchGuideComplete(guide))
        return false;
    benchmark::DoNotOptimize(&guide);
    return true;
}

void BM_StyleGuideRead_Engine(benchmark::State& state)
{
    BenchGuideData& data = GetBenchGuide();
    for (auto _ : state)
    {
        if (!ReadGuideOnceWithEngine(data))
        {
            state.SkipWithError("guide incomplete");
            return;
        }
    }
}
BENCHMARK(BM_StyleGuideRead_Engine)->Unit(benchmark::kMicrosecond);

[[gnu::noinline]] bool ReadGuideOnceWithRapidJson(const BenchGuideData& data, MetaClassDescription* animation)
{
    rapidjson::Document document;
    document.Parse(data.mJson.c_str(), data.mJson.size());
    if (document.HasParseError())
        return false;
    StyleGuide guide;
    for (const rapidjson::Value& c : document["classes"].GetArray())
    {
        ActingPaletteClass* mood = guide.AddPaletteClass(true);
        mood->mName = c["name"].GetString();
        mood->SetFadeTime(c["Fade Time"].GetFloat());
        ActingPaletteGroup* group = mood->AddGroup(String(c["group"].GetString()));
        for (const rapidjson::Value& p : c["palettes"].GetArray())
        {
            ActingPalette* palette = mood->AddPalette();
            palette->mName = p["name"].GetString();
            palette->mGroupMembershipUID = group->miUniqueID;
            palette->SetPriority(p["Priority"].GetInt());
            for (const rapidjson::Value& r : p["resources"].GetArray())
            {
                ActingResource* resource = palette->AddResource(Symbol(r["name"].GetString()), animation);
                resource->mValidIntensityRange = {r["min"].GetFloat(), r["max"].GetFloat()};
                resource->SetPreDelay(r["Pre-Delay"].GetFloat());
            }
        }
    }
    if (!BenchGuideComplete(guide))
        return false;
    benchmark::DoNotOptimize(&guide);
    return true;
}

void BM_StyleGuideRead_RapidJson(benchmark::State& state)
{
    BenchGuideData& data = GetBenchGuide();
    MetaClassDescription* animation = GetMetaClassDescription<Animation>();
    for (auto _ : state)
    {
        if (!ReadGuideOnceWithRapidJson(data, animation))
        {
            state.SkipWithError("guide incomplete");
            return;
        }
    }
}
BENCHMARK(BM_StyleGuideRead_RapidJson)->Unit(benchmark::kMicrosecond);

// The floor under both reads: building the same guide (the same classes, groups, palettes,
// resources and override keys, with the same owners) from values at hand, with nothing parsed.
[[gnu::noinline]] bool BuildGuideOnce()
{
    StyleGuide guide;
    BuildBenchGuide(guide);
    if (!BenchGuideComplete(guide))
        return false;
    benchmark::DoNotOptimize(&guide);
    return true;
}

void BM_StyleGuideRead_BuildOnlyFloor(benchmark::State& state)
{
    StartActingBench();
    for (auto _ : state)
    {
        if (!BuildGuideOnce())
        {
            state.SkipWithError("guide incomplete");
            return;
        }
    }
}
BENCHMARK(BM_StyleGuideRead_BuildOnlyFloor)->Unit(benchmark::kMicrosecond);

// A guide holding "Fade Time", one class, palette and resource under it.
struct OverridableChain
{
    OverridableChain()
    {
        guide.SetFadeTime(0.5f);
        resource = guide.AddPaletteClass(true)->AddPalette()->AddResource(Symbol("wave.anm"),
                                                                          GetMetaClassDescription<Animation>());
    }
    // The engine starts before the guide is made.
    bool mStarted = (StartActingBench(), true);
    StyleGuide guide;
    ActingResource* resource = nullptr;
};

void BM_ActingOverridableGet_Engine(benchmark::State& state)
{
    OverridableChain chain;
    for (auto _ : state)
        benchmark::DoNotOptimize(chain.resource->GetFadeTime());
}
BENCHMARK(BM_ActingOverridableGet_Engine);

void BM_ActingOverridableGet_PropertyLookup(benchmark::State& state)
{
    OverridableChain chain;
    chain.resource->EnsureOverridableValues(true);
    PropertySet* set = chain.resource->mpOverridableValues;
    const Symbol key = ActingKeys::FadeTime();
    MetaClassDescription* type = GetMetaClassDescription<float>();
    for (auto _ : state)
    {
        PropertySet::KeyInfo* info = set->FindKeyInfo(key, PropertySet::eFind_WithParents);
        const float value = info != nullptr && info->mValue.GetType() == type
                                ? *static_cast<const float*>(info->mValue.GetValuePtr())
                                : 0.25f;
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_ActingOverridableGet_PropertyLookup);

struct PlainAgentEntry
{
    std::string mName;
    std::string mActor;
};

struct AgentMapBenchData
{
    AgentMap mMap;
    std::map<std::string, PlainAgentEntry> mPlain;
    std::vector<std::string> mActors; // asked in turn, written in another case
};

AgentMapBenchData& GetAgentMapBench()
{
    static AgentMapBenchData sData = [] {
        StartActingBench();
        AgentMapBenchData data;
        const size_t count = BenchSize(1000);
        for (size_t i = 0; i < count; ++i)
        {
            const std::string agent = "Agent" + std::to_string(i);
            const std::string actor = "ACTOR_" + std::to_string(i);
            data.mMap.SetActor(String(actor.c_str()), String(agent.c_str()));
            data.mPlain[agent] = {agent, actor};
        }
        for (size_t i = 0; i < count; i += 37)
            data.mActors.push_back("actor_" + std::to_string(i));
        return data;
    }();
    return sData;
}

void BM_ActorToAgent_Engine(benchmark::State& state)
{
    AgentMapBenchData& data = GetAgentMapBench();
    std::vector<String> actors;
    for (const std::string& actor : data.mActors)
        actors.emplace_back(actor.c_str());
    size_t next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(data.mMap.ActorToAgent(actors[next]));
        next = next + 1 == actors.size() ? 0 : next + 1;
    }
}
BENCHMARK(BM_ActorToAgent_Engine);

void BM_ActorToAgent_StdMap(benchmark::State& state)
{
    AgentMapBenchData& data = GetAgentMapBench();
    size_t next = 0;
    for (auto _ : state)
    {
        const std::string& actor = data.mActors[next];
        std::string found;
        for (const auto& [key, entry] : data.mPlain)
        {
            if (entry.mActor.size() == actor.size() && strcasecmp(entry.mActor.c_str(), actor.c_str()) == 0)
            {
                found = entry.mName;
                break;
            }
        }
        benchmark::DoNotOptimize(found);
        next = next + 1 == data.mActors.size() ? 0 : next + 1;
    }
}
BENCHMARK(BM_ActorToAgent_StdMap);
} // namespace
