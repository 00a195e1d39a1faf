// The engine's property keys: each constant is the key of its exact text, letter case aside; the
// per-language save-game keys continue the base key's checksum.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "properties/EnginePropertyKeys.h"

namespace
{
TEST(EnginePropertyKeys, EveryConstantIsTheKeyOfItsText)
{
    size_t count = 0;
    const EnginePropertyKeyRow* rows = GetEnginePropertyKeyRows(count);
    ASSERT_GT(count, 0u);
    std::map<std::string, int> uses;
    std::set<int> groupsSeen;
    int lastGroup = -1;
    for (size_t i = 0; i < count; ++i)
    {
        const EnginePropertyKeyRow& row = rows[i];
        SCOPED_TRACE(row.mpText);
        ASSERT_NE(row.mpKey, nullptr);
        EXPECT_EQ(*row.mpKey, Symbol(row.mpText));
        EXPECT_NE(*row.mpKey, Symbol());
        ++uses[row.mpText];
        // Each group's keys stand together.
        const int group = static_cast<int>(row.mGroup);
        if (group != lastGroup)
        {
            EXPECT_TRUE(groupsSeen.insert(group).second) << "group split in two";
            lastGroup = group;
        }
    }
    EXPECT_EQ(groupsSeen.size(), static_cast<size_t>(EnginePropertyKeyGroup::Unused) + 1);
    // One text is held by two constants; every other text by one.
    for (const auto& [text, n] : uses)
        EXPECT_EQ(n, text == "Use New Style Idles" ? 2 : 1) << text;
    EXPECT_EQ(PropertyKeys::UseNewStyleIdles, PropertyKeys::ProjectUseNewStyleIdles);
}

TEST(EnginePropertyKeys, LetterCaseDoesNotCountButEveryOtherCharacterDoes)
{
    struct Case
    {
        const Symbol* mpKey;
        const char* mpSameKey;
        const char* mpOtherKey;
    };
    const Case cases[] = {
        {&PropertyKeys::LanguageSyncEnableNewSystemForProject, "language sync-- enable new system for project",
         "Language Sync- Enable New System for Project"},
        {&PropertyKeys::LanguageSyncEnableNewSystemForProject, "LANGUAGE SYNC-- ENABLE NEW SYSTEM FOR PROJECT",
         "Language Sync--Enable New System for Project"},
        {&PropertyKeys::SceneStartQuaterion, "scene: start quaterion", "Scene:Start Quaterion"},
        {&PropertyKeys::WalkAnimatorWalkSpeed, "walk animator - walkspeed", "Walk Animator - Walk Speed"},
        {&PropertyKeys::EnableLipSync20, "ENABLE LIPSYNC 2.0", "Enable LipSync 2"},
        {&PropertyKeys::FixRecursiveAnimationContributionSetToFalseBeforeVelmoor,
         "fix recursive animation contribution (set to false before velmoor)", "Fix Recursive Animation Contribution"},
        {&PropertyKeys::ApplyConflictToAll, "Apply Conflict To All", "apply conflict to all "},
        {&PropertyKeys::SoundMusicDontDriftAcrossSceneLoads, "sound music - don't drift across scene loads",
         "Sound Music - Dont Drift Across Scene Loads"},
        {&PropertyKeys::ProjectHttpProp, "PROJECT_HTTP.PROP", "project_http"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mpSameKey);
        EXPECT_EQ(*c.mpKey, Symbol(c.mpSameKey));
        EXPECT_NE(*c.mpKey, Symbol(c.mpOtherKey));
    }
}

TEST(EnginePropertyKeys, PerLanguageSaveGameKeysContinueTheBaseKey)
{
    std::set<uint64_t> keys;
    for (const Symbol* base :
         {&PropertyKeys::SaveGameTitle, &PropertyKeys::SaveGameSubtitle, &PropertyKeys::SaveGameDescription})
    {
        keys.insert(base->GetCRC());
        for (const char* code : kSaveGameLanguageCodes)
        {
            const Symbol key = PerLanguageKey(*base, code);
            keys.insert(key.GetCRC());
            EXPECT_NE(key, *base) << code;
        }
    }
    const size_t codes = sizeof(kSaveGameLanguageCodes) / sizeof(kSaveGameLanguageCodes[0]);
    EXPECT_EQ(codes, 13u);
    EXPECT_STREQ(kSaveGameLanguageCodes[0], "french");
    EXPECT_STREQ(kSaveGameLanguageCodes[codes - 1], "arabic");
    // Fourteen reads per text, none of them the same key.
    EXPECT_EQ(keys.size(), 3 * (codes + 1));
    EXPECT_EQ(PerLanguageKey(PropertyKeys::SaveGameTitle, "french"), Symbol("Save Game Title french"));
    EXPECT_EQ(PerLanguageKey(PropertyKeys::SaveGameDescription, "traditional_chinese"),
              Symbol("save game description TRADITIONAL_CHINESE"));
}

TEST(EnginePropertyKeys, TextConstantsAndTheKeysMadeFromThem)
{
    EXPECT_EQ(Symbol(PropertyTexts::RuntimeVisible), PropertyKeys::RuntimeVisible);
    EXPECT_STREQ(PropertyTexts::RuntimeVisible.c_str(), "Runtime: Visible");
    EXPECT_STREQ(PropertyTexts::GroupVisible.c_str(), "Group - Visible");
    // "Intensity" is both a parser word and an unused key.
    EXPECT_EQ(Symbol(PropertyTexts::Intensity), PropertyKeys::Intensity);
    EXPECT_FALSE(PropertyTexts::DefaultServiceAddress.empty());
}

TEST(EnginePropertyKeys, UnitRotationConstantsTurnAsNamed)
{
    using namespace PropertyConstants;
    for (const Quaternion& q : {kHalfTurnAboutY, kQuarterTurnAboutX, kQuarterTurnBackAboutX})
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-6f);
    // Two quarter turns about X make a half turn about X; a quarter turn and its way back cancel.
    const Quaternion half = kQuarterTurnAboutX * kQuarterTurnAboutX;
    EXPECT_NEAR(std::fabs(half.x), 1.0f, 1e-6f);
    EXPECT_NEAR(half.w, 0.0f, 1e-6f);
    const Quaternion none = kQuarterTurnAboutX * kQuarterTurnBackAboutX;
    EXPECT_NEAR(std::fabs(none.w), 1.0f, 1e-6f);
    EXPECT_NEAR(none.x, 0.0f, 1e-6f);
    EXPECT_EQ(kHalfTurnAboutY.y, 1.0f);
    EXPECT_EQ(kUnitScale.x + kUnitScale.y + kUnitScale.z, 3.0f);
}
} // namespace
