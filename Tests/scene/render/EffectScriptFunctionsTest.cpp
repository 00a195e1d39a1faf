// The effects category from scripts: the count of effect programs still being created, read from
// the effect cache (programs made and ready are not counted), and 0 when no cache exists.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../SceneTestSupport.h"
#include "core/thread/ScopedLock.h"
#include "render/effects/EffectParameterTypes.h"
#include "render/effects/EffectTechniqueTables.h"
#include "render/effects/QXEffectCache.h"
#include "render/effects/QXEffectProgram.h"
#include "script/host/ScriptManager.h"
#include "support/ScriptArgumentSweep.h"

using scenetest::FirstScriptResult;

namespace
{
class EffectScriptFunctionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BuildRenderTechniqueTables();
        QXEffectCache::Destroy();
        BootScripting(false, false);
    }
    void TearDown() override
    {
        ShutdownScripting();
        QXEffectCache::Destroy();
    }

    // Ready programs of effect type 0, one per dynamic set; the first `creating` are moved back to
    // creation as a pending creation job leaves them.
    static std::vector<QXEffectProgram*> AddPrograms(int count, int creating)
    {
        std::vector<QXEffectProgram*> programs;
        QXEffectCache& cache = *QXEffectCache::Get();
        QXEffectVariantSet* set = cache.FindVariantSet(0, EffectVariantKey{}, true);
        EXPECT_NE(set, nullptr);
        if (set == nullptr)
            return programs;
        const uint32_t groupSize[3] = {1, 1, 1};
        for (int i = 0; i < count; ++i)
        {
            QXEffectProgram* program = cache.AddStubProgram(set, static_cast<DynamicFeatureSet>(i), 1, false,
                                                            EffectParameterMask(), groupSize);
            EXPECT_NE(program, nullptr);
            if (program == nullptr)
                continue;
            if (i < creating)
            {
                cache.ProgramLock().Enter();
                ScopedLock lock(&cache.ProgramLock());
                cache.SetProgramState(program, eEffectProgramState_Creating);
            }
            programs.push_back(program);
        }
        return programs;
    }
};

TEST_F(EffectScriptFunctionsTest, CountsTheProgramsStillBeingCreated)
{
    EXPECT_EQ(FirstScriptResult("return type(EffectGetPendingCount)"), "function");
    EXPECT_EQ(FirstScriptResult("return EffectGetPendingCount()"), "0") << "no effect cache";

    ASSERT_TRUE(QXEffectCache::CreateEffectCache());
    EXPECT_EQ(FirstScriptResult("return EffectGetPendingCount()"), "0") << "an empty cache";

    const struct
    {
        int programs;
        int creating;
    } cases[] = {{3, 2}, {4, 0}, {1, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.programs);
        QXEffectCache::Destroy();
        ASSERT_TRUE(QXEffectCache::CreateEffectCache());
        ASSERT_EQ(AddPrograms(c.programs, c.creating).size(), static_cast<size_t>(c.programs));
        uint32_t counts[2] = {0, 0};
        QXEffectCache::GetPendingCount(counts);
        ASSERT_EQ(counts[1], static_cast<uint32_t>(c.programs)) << "every program is made or being made";
        // Arguments are ignored; one integer comes back.
        EXPECT_EQ(FirstScriptResult("return select('#', EffectGetPendingCount('x', 3))"), "1");
        EXPECT_EQ(FirstScriptResult("return EffectGetPendingCount()"), std::to_string(c.creating));
    }
}
// Swept with awkward arguments (support/ScriptArgumentSweep.h), with and without a cache: one integer
// every time.
TEST_F(EffectScriptFunctionsTest, SurvivesAwkwardArguments)
{
    const scriptsweep::Rules rules = {{}, {}, {{"EffectGetPendingCount", 1}}, {}, &ScriptManager::Update};
    const std::vector<const ScriptFunctionCategory*> categories = scriptsweep::RegisteredCategoriesNumbered({58});
    ASSERT_EQ(categories.size(), 1u);
    EXPECT_EQ(scriptsweep::Sweep(GetLuaState(), categories, rules), 1);
    ASSERT_TRUE(QXEffectCache::CreateEffectCache());
    EXPECT_EQ(scriptsweep::Sweep(GetLuaState(), categories, rules), 1);
}
} // namespace
