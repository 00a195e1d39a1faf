// Clip filters: which agents take part and which of their resources pass, and the conversion from
// a map of agent names to resource names, where "Chore Clip Filter All" asks for exclusive mode.

#include <gtest/gtest.h>

#include "chore/ChoreKeys.h"
#include "chore/ClipResourceFilter.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"

namespace
{
Set<Symbol> Symbols(std::initializer_list<const char*> names)
{
    Set<Symbol> set;
    for (const char* name : names)
        set.insert(Symbol(name));
    return set;
}

template <class MapType>
PerAgentClipResourceFilter ConvertedFrom(MapType& map)
{
    PerAgentClipResourceFilter filter;
    MetaOperationConvertFrom from;
    from.mpFrom = &map;
    from.mpFromDescription = GetMetaClassDescription<MapType>();
    EXPECT_EQ(PerformMetaOperation(&filter, GetMetaClassDescription<PerAgentClipResourceFilter>(), nullptr,
                                   eMetaOpId_ConvertFrom, nullptr, &from),
              eMetaOp_Succeed);
    return filter;
}
} // namespace

TEST(ClipResourceFilterTest, AResourcePassesWhenListedDiffersFromExclusive)
{
    struct Case
    {
        std::initializer_list<const char*> mListed;
        bool mExclusive;
        const char* mResource;
        bool mPasses;
    };
    const Case cases[] = {
        {{}, false, "a.anm", false},       {{}, true, "a.anm", true},          {{"a.anm"}, false, "a.anm", true},
        {{"a.anm"}, true, "a.anm", false}, {{"a.anm"}, false, "b.anm", false}, {{"a.anm"}, true, "b.anm", true},
    };
    for (const Case& c : cases)
    {
        ClipResourceFilter filter;
        filter.mResources = Symbols(c.mListed);
        filter.mbExclusiveMode = c.mExclusive;
        EXPECT_EQ(filter.Includes(Symbol(c.mResource)), c.mPasses) << c.mResource << " " << c.mExclusive;
    }
}

TEST(ClipResourceFilterTest, AgentsTakePartByEntryOrByExclusiveModeInAnyCase)
{
    PerAgentClipResourceFilter filter;
    // Hero's entry passes only its listed resource (a new entry is exclusive: it passes the rest).
    filter.mIncludedAgents[String("Hero")].mResources = Symbols({"wave.anm"});
    filter.mIncludedAgents[String("Hero")].mbExclusiveMode = false;
    filter.mExcludedAgents.insert(String("Guard"));

    struct Case
    {
        bool mExclusive;
        const char* mAgent;
        bool mTakesPart;
        bool mHasEntry;
        bool mWavePasses;
    };
    const Case cases[] = {
        {false, "hero", true, true, true},     {false, "Sidekick", false, false, false},
        {false, "guard", false, false, false}, {true, "HERO", true, true, true},
        {true, "Sidekick", true, false, true}, {true, "GUARD", false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mAgent);
        filter.mbExclusiveMode = c.mExclusive;
        ClipResourceFilter stale;
        ClipResourceFilter* entry = &stale; // always overwritten
        EXPECT_EQ(filter.IncludesAgent(String(c.mAgent), &entry), c.mTakesPart);
        EXPECT_EQ(entry != nullptr, c.mHasEntry);
        EXPECT_EQ(filter.IncludesResource(String(c.mAgent), Symbol("wave.anm")), c.mWavePasses);
        if (c.mHasEntry)
        {
            EXPECT_FALSE(filter.IncludesResource(String(c.mAgent), Symbol("other.anm")));
        }
    }
}

TEST(ClipResourceFilterTest, ConversionTurnsExclusiveModeOnWhereverTheAllKeyFalls)
{
    // "Alpha" sorts before the key and "Zulu" after it, in both orderings.
    for (const char* allKey : {"Chore Clip Filter All", "chore clip filter ALL"})
    {
        SCOPED_TRACE(allKey);
        Map<String, Set<Symbol>> ordered;
        ordered[String("Alpha")] = Symbols({"a.anm"});
        ordered[String(allKey)] = Set<Symbol>();
        ordered[String("Zulu")] = Symbols({"Chore Clip Filter All", "z.anm"});
        Map<String, Set<Symbol>, StringCompareCaseInsensitive> caseless;
        for (const auto& entry : ordered)
            caseless[entry.first] = entry.second;

        for (const PerAgentClipResourceFilter& filter : {ConvertedFrom(ordered), ConvertedFrom(caseless)})
        {
            EXPECT_TRUE(filter.mbExclusiveMode);
            EXPECT_TRUE(filter.mExcludedAgents.empty());
            ASSERT_EQ(filter.mIncludedAgents.size(), 2u);
            const ClipResourceFilter& alpha = filter.mIncludedAgents.find(String("alpha"))->second;
            EXPECT_FALSE(alpha.mbExclusiveMode);
            EXPECT_EQ(alpha.mResources, Symbols({"a.anm"}));
            const ClipResourceFilter& zulu = filter.mIncludedAgents.find(String("ZULU"))->second;
            EXPECT_TRUE(zulu.mbExclusiveMode);
            EXPECT_TRUE(zulu.mResources.empty());
        }
    }

    Map<String, Set<Symbol>> withoutKey;
    withoutKey[String("Hero")] = Symbols({"h.anm"});
    EXPECT_FALSE(ConvertedFrom(withoutKey).mbExclusiveMode);
}

TEST(ClipResourceFilterTest, OtherSourcesUseTheDefaultConversion)
{
    PerAgentClipResourceFilter filter;
    filter.mbExclusiveMode = true;
    float number = 1.0f;
    MetaOperationConvertFrom from;
    from.mpFrom = &number;
    from.mpFromDescription = GetMetaClassDescription<float>();
    EXPECT_EQ(PerformMetaOperation(&filter, GetMetaClassDescription<PerAgentClipResourceFilter>(), nullptr,
                                   eMetaOpId_ConvertFrom, nullptr, &from),
              eMetaOp_Fail);
    EXPECT_TRUE(filter.mbExclusiveMode);
}

namespace
{
TEST(ClipResourceFilterTest, NewFiltersAreExclusiveAndPassEverything)
{
    // Made in place, and made by type as containers and property sets make them.
    ClipResourceFilter filter;
    EXPECT_TRUE(filter.mbExclusiveMode);
    EXPECT_TRUE(filter.Includes(Symbol("any_resource")));
    auto* described = static_cast<ClipResourceFilter*>(GetMetaClassDescription<ClipResourceFilter>()->New());
    ASSERT_NE(described, nullptr);
    EXPECT_TRUE(described->mbExclusiveMode);
    EXPECT_TRUE(described->mResources.empty());
    GetMetaClassDescription<ClipResourceFilter>()->Delete(described);

    PerAgentClipResourceFilter perAgent;
    EXPECT_TRUE(perAgent.mbExclusiveMode);
    ClipResourceFilter* entry = &filter;
    EXPECT_TRUE(perAgent.IncludesAgent(String("anyone"), &entry));
    EXPECT_EQ(entry, nullptr);
    EXPECT_TRUE(perAgent.IncludesResource(String("anyone"), Symbol("any_resource")));
}
} // namespace
