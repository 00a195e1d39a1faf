// A legacy text agent's text set and its lines counted, 64 lines of prose (40 to 220 characters) in
// turn, wrapped at half the width in the tests' F10 font, left aligned:
// - from Lua: TextSet then TextGetNumLines of the agent by name, in one loop;
// - beside it from C++: the same "Text String" key written through the agent's property set (its
//   callback hands the text to the object and marks the layout dirty) and the object's line count,
//   in a loop over the same texts;
// - and the floor of the Lua loop: the same chunk calling the empty C function in place of both, with
//   the same arguments, which is what any script function pays before it does its work.
// Each text differs from the one before, so every set changes the key (the value is compared, copied
// and the change noted). The key's callbacks wait for the frame, as they do for a script, so the
// count in between lays out the text the object shows, the same one on both sides: the pair weighs
// the script's own work (names, argument reading) against a plain key write. The script's text is
// read into a buffer that then moves into the key, where the C++ side's write copies its const text,
// as any caller keeping its own text must.
// bench goal: TextSetAndNumLines Cpp <= 2
// bench goal: TextSetAndNumLines EmptyFunctions (floor)

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ScriptBenchSupport.h"
#include "meta/TextAlignmentTypes.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertySet.h"
#include "resources/HandleObjectInfo.h"
#include "resources/HandleTypeSupport.h"
#include "scene/RuntimePropertySets.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/agent/AgentModules.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/lua/LuaArguments.h"
#include "support/F10Font.h"
#include "text/LegacyText.h"
#include "text/TextStartUp.h"

#include "lua.hpp"

namespace
{
constexpr const char* kTextBenchAgent = "TextScriptBenchCaption";
constexpr int kTextBenchLines = 64;

struct TextScriptBench
{
    std::unique_ptr<Scene> mScene;
    Agent* mpAgent = nullptr;
    RenderObject_Text* mpText = nullptr;
    std::vector<String> mTexts;
    lua_State* L = nullptr;

    TextScriptBench()
    {
        static const bool sStarted = StartUpToText();
        benchmark::DoNotOptimize(sStarted);
        if (!PointModulePropertyHandles())
            Fail("the module handles cannot be pointed");
        const Handle<PropertySet> module = GetModulePropertyHandle(ModuleId::Text);
        HandleObjectInfo* record = module.GetHandleObjectInfo();
        if (record == nullptr)
            Fail("no record for the text module");
        if (record->GetObject() == nullptr)
            record->SetObject(GetMetaClassDescription<PropertySet>()->New());
        mScene = std::make_unique<Scene>();
        mScene->SetName("text_script_bench.scene");
        Handle<PropertySet> classSet = GetOrCreateCachePropertySet(Symbol("text_script_bench_class.prop"));
        if (classSet.GetObject() == nullptr || !classSet.GetObject()->AddParent(module, false, true, false, false))
            Fail("the class set cannot take the module");
        Scene::AgentInfo* info = mScene->AddAgentInfo(kTextBenchAgent, classSet);
        mpAgent = info != nullptr ? mScene->CreateAgentFromInfo(info, false) : nullptr;
        if (mpAgent == nullptr)
            Fail("the agent cannot be made");
        SetupAllAgentModules(mpAgent);
        mpText = RenderObject_Text::Find(mpAgent);
        if (mpText == nullptr)
            Fail("the agent has no legacy text object");
        PropertySet* props = mpAgent->GetAgentProps();
        props->SetKeyValue(Symbol("Text Font"), CacheFont(MakeF10Font(), "text_script_bench_F10.font"));
        props->SetKeyValue(Symbol("Text Alignment Horizontal"), EnumHTextAlignmentType{{}, 1});
        props->SetKeyValue(Symbol("Text Width"), 0.5f);
        props->CallPendingKeyCallbacks(true);

        const std::string words = "the rain had not stopped for three days and the river below the old mill ran high "
                                  "and brown nobody in the village remembered a spring like it the older ones said ";
        for (int i = 0; i < kTextBenchLines; ++i)
        {
            const size_t length = 40 + static_cast<size_t>((i * 37) % 181);
            std::string text;
            for (size_t at = static_cast<size_t>(i * 11) % words.size(); text.size() < length;
                 at = (at + 1) % words.size())
                text.push_back(words[at]);
            mTexts.emplace_back(text.c_str());
        }

        L = luaL_newstate();
        luaL_openlibs(L);
        InstallValueMetatables(L);
        RegisterScriptFunctions(L);
        RegisterScriptFunctionCategory(L, kBenchEmptyCategory);
        lua_createtable(L, kTextBenchLines, 0);
        for (int i = 0; i < kTextBenchLines; ++i)
        {
            lua_pushlstring(L, mTexts[static_cast<size_t>(i)].c_str(), mTexts[static_cast<size_t>(i)].size());
            lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
        }
        lua_setglobal(L, "texts");
        // The two must agree on every text before their speeds are compared.
        if (CountFromCpp() != CountFromLua())
            Fail("Lua and C++ count different lines");
        // The script's sets reached the key: it holds the last text of the loop.
        const String* written = props->GetKeyValue<String>(Symbol("Text String"));
        if (written == nullptr || !(*written == mTexts.back()))
            Fail("the script's sets did not reach the key");
    }

    [[noreturn]] static void Fail(const char* what)
    {
        std::fprintf(stderr, "text script bench: %s\n", what);
        std::abort();
    }

    int64_t CountFromCpp()
    {
        PropertySet* props = mpAgent->GetAgentProps();
        const Symbol key("Text String");
        MetaClassDescription* type = GetMetaClassDescription<String>();
        int64_t lines = 0;
        for (const String& text : mTexts)
        {
            PropertySet* owner = props;
            if (PropertySet::KeyInfo* info = props->FindKeyInfo(key, PropertySet::eFind_Create, &owner))
                info->SetValue(owner, &text, type);
            lines += mpText->GetNumLines();
        }
        return lines;
    }

    // The two differ only in the functions the first two locals hold.
    static constexpr const char* kLuaChunk =
        "local set, count, t, agent, n = TextSet, TextGetNumLines, texts, 'TextScriptBenchCaption', 0 "
        "for i = 1, #t do set(agent, t[i]) n = n + (count(agent) or 1) end return n";
    static constexpr const char* kFloorChunk =
        "local set, count, t, agent, n = BenchEmpty, BenchEmpty, texts, 'TextScriptBenchCaption', 0 "
        "for i = 1, #t do set(agent, t[i]) n = n + (count(agent) or 1) end return n";

    int64_t CountFromLua()
    {
        luaL_loadstring(L, kLuaChunk);
        lua_call(L, 0, 1);
        const auto lines = static_cast<int64_t>(lua_tonumber(L, -1));
        lua_pop(L, 1);
        return lines;
    }
};

// Made once and kept to the end of the program.
TextScriptBench& TextScriptBenchFixture()
{
    static TextScriptBench* sBench = new TextScriptBench();
    return *sBench;
}

void BM_TextSetAndNumLines_Engine(benchmark::State& state)
{
    TextScriptBench& bench = TextScriptBenchFixture();
    RunScriptBenchChunk(state, bench.L, TextScriptBench::kLuaChunk, kTextBenchLines);
}
BENCHMARK(BM_TextSetAndNumLines_Engine);

void BM_TextSetAndNumLines_EmptyFunctions(benchmark::State& state)
{
    TextScriptBench& bench = TextScriptBenchFixture();
    RunScriptBenchChunk(state, bench.L, TextScriptBench::kFloorChunk, kTextBenchLines);
}
BENCHMARK(BM_TextSetAndNumLines_EmptyFunctions);

void BM_TextSetAndNumLines_Cpp(benchmark::State& state)
{
    TextScriptBench& bench = TextScriptBenchFixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.CountFromCpp());
    state.SetItemsProcessed(state.iterations() * kTextBenchLines);
}
BENCHMARK(BM_TextSetAndNumLines_Cpp);
} // namespace
