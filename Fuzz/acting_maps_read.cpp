// libFuzzer target of the acting maps: the first byte picks a style guide override map ("sgm"), an
// agent map ("amap") or a transition map ("tmap"); the rest is read as a binary meta stream holding
// one. A map that reads answers every lookup of every name it holds (and of names it does not), then
// is written, read back and written again: the two writings must be equal. With
// ACTING_MAPS_FUZZ_SEEDS=<folder> set, maps written by the engine's writers go there first.

#include "FuzzSupport.h"
#include "animation/TransitionMap.h"
#include "chore/AgentMap.h"
#include "chore/ChoreStartUp.h"
#include "chore/StyleGuideMapper.h"
#include "properties/PropertySet.h"

#include <cstdlib>

namespace
{
void WriteActingMapSeeds(const char* folder)
{
    int seed = 0;
    StyleGuideMapper guides;
    guides.mStyleGuideMap[Handle<StyleGuide>::HandleFromName(Symbol("old.style"))] =
        Handle<StyleGuide>::HandleFromName(Symbol("new.style"));
    guides.mStyleGuideMap[Handle<StyleGuide>::HandleFromName(Symbol("kept.style"))] = Handle<StyleGuide>();
    std::vector<uint8_t> bytes{0};
    const std::vector<uint8_t> sgm = StreamBytes(WriteFuzzObject(guides));
    bytes.insert(bytes.end(), sgm.begin(), sgm.end());
    WriteSeedBytes(folder, seed++, ".bin", bytes);

    AgentMap agents;
    agents.SetActor(String("ANA"), String("Anabel"));
    agents.AddModel(String("obj_anabel.d3dmesh"), String("Anabel"));
    agents.AddGuide(String("anabel.style"), String("Anabel"));
    agents.AddGuide(String("anabel-body.style"), String("Anabel"));
    agents.AddStyleIdle(String("anabel-BODY.prop"), String("Anabel"));
    agents.SetActor(String("BOB"), String("Bob"));
    bytes = {1};
    const std::vector<uint8_t> amap = StreamBytes(WriteFuzzObject(agents));
    bytes.insert(bytes.end(), amap.begin(), amap.end());
    WriteSeedBytes(folder, seed++, ".bin", bytes);

    TransitionMap transitions;
    transitions.mTransitionRemappers[String("AG_Face")];
    transitions.mTransitionRemappers[String("AG_Body")].mRemapper.mRemapKeys.AddSample(0.5f, 0.25f, eTangentFlat);
    bytes = {2};
    const std::vector<uint8_t> tmap = StreamBytes(WriteFuzzObject(transitions));
    bytes.insert(bytes.end(), tmap.begin(), tmap.end());
    WriteSeedBytes(folder, seed++, ".bin", bytes);
}

void LookUpGuides(StyleGuideMapper& map)
{
    for (const auto& [key, value] : map.mStyleGuideMap)
        RequireFuzzSetUp(map.mStyleGuideMap.find(key) != map.mStyleGuideMap.end(), "every key is found");
    (void)GetStyleGuideOverride(Handle<StyleGuide>::HandleFromName(Symbol("old.style")));
}

void LookUpAgents(AgentMap& map)
{
    const String missing("nobody");
    Set<String> names;
    map.GetAgentNames(names);
    RequireFuzzSetUp(names.size() == map.maAgents.size(), "every key is named");
    (void)map.ComputeCRC();
    for (const auto& [key, held] : map.maAgents)
    {
        const String& name = held.mzName;
        const AgentMap::AgentMapEntry* entry = map.FindEntry(name);
        RequireFuzzSetUp(entry != nullptr, "every agent is found by its name");
        (void)map.ActorToAgent(entry->mzActor);
        (void)map.ActorSymbolToAgent(Symbol(entry->mzActor));
        (void)map.AgentToActor(name);
        for (const String& model : entry->mazModels)
        {
            (void)map.GetNextModel(name, &model);
            (void)map.ModelToAgent(model, &name);
            (void)map.ModelToAgentExact(model, nullptr);
        }
        for (const String& guide : entry->mazGuides)
        {
            (void)map.GetNextGuide(name, &guide);
            (void)map.GuideToAgent(guide, nullptr);
        }
        for (const String& idle : entry->mazStyleIdles)
            (void)map.GetNextStyleIdle(name, &idle);
        (void)map.GetNextModel(name, nullptr);
        (void)map.GetStyleGuide(name);
        (void)map.GetBodyStyleGuide(name);
        (void)map.GetStyleIdles(name);
        (void)map.GetBodyStyleIdles(name);
        (void)map.GetNextModel(name, &missing);
    }
    (void)map.ActorToAgent(missing);
    (void)map.ModelToAgent(missing, &missing);
}

void LookUpTransitions(TransitionMap& map)
{
    for (auto& [group, info] : map.mTransitionRemappers)
    {
        for (const float t : {-1.0f, 0.0f, 0.5f, 1.0f, 2.0f})
            (void)AnimatedValueHolder::SampleFloat(info.mRemapper.mRemapKeys, t);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToChore);
    if (const char* folder = std::getenv("ACTING_MAPS_FUZZ_SEEDS"))
        WriteActingMapSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    switch (data[0] % 3)
    {
    case 0: ReadWriteAndCompareFuzzObject<StyleGuideMapper>(data + 1, size - 1, &LookUpGuides); break;
    case 1: ReadWriteAndCompareFuzzObject<AgentMap>(data + 1, size - 1, &LookUpAgents); break;
    default: ReadWriteAndCompareFuzzObject<TransitionMap>(data + 1, size - 1, &LookUpTransitions); break;
    }
    return 0;
}
