// The objects the chore code keeps for other subsystems: the subtitle callback lists (emptied in
// their fixed order, by the script host's slot that the start-up row fills), the animation
// constraints key with its blanks, and the lip sync style guide prefix.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "chore/ChoreSharedStatics.h"
#include "chore/ChoreStartUp.h"
#include "core/object/Callbacks.h"
#include "core/object/FunctionBase.h"
#include "script/ScriptHostHooks.h"
#include "skeleton/AnimationConstraintsModule.h"

namespace
{
// A delegate that writes its tag into a log when it is deleted.
class TaggedSubtitleDelegate final : public FunctionBase
{
public:
    TaggedSubtitleDelegate(char tag, std::string& log) : mTag(tag), mLog(log) {}
    ~TaggedSubtitleDelegate() override { mLog += mTag; }
    bool Equals(const FunctionBase* other) const override { return other == this; }
    void Call(const void*, MetaClassDescription*) override {}

private:
    char mTag;
    std::string& mLog;
};

struct SubtitleList
{
    char tag;
    Callbacks& (*get)();
};

const SubtitleList kSubtitleLists[] = {
    {'c', &GetSubtitleCreateCallbacks},
    {'d', &GetSubtitleDestroyCallbacks},
    {'b', &GetSubtitleBeginSequenceCallbacks},
    {'e', &GetSubtitleEndSequenceCallbacks},
};

void FillSubtitleLists(std::string& log)
{
    for (const SubtitleList& list : kSubtitleLists)
    {
        ASSERT_TRUE(list.get().AddCallback(new TaggedSubtitleDelegate(list.tag, log)));
        ASSERT_TRUE(list.get().AddCallback(new TaggedSubtitleDelegate(list.tag, log)));
    }
}

const EngineStartUpRow& SubtitleListsRow()
{
    for (const EngineStartUpRow& row : kChoreOwnStartUpRows)
        if (std::strcmp(row.name, "subtitle callback lists") == 0)
            return row;
    ADD_FAILURE() << "no start-up row of the subtitle callback lists";
    return kChoreOwnStartUpRows[0];
}

TEST(ChoreSharedStatics, SubtitleListsAreFourDistinctListsEmptyAtStart)
{
    for (const SubtitleList& a : kSubtitleLists)
    {
        EXPECT_TRUE(a.get().IsEmpty()) << a.tag;
        EXPECT_EQ(&a.get(), &a.get());
        for (const SubtitleList& b : kSubtitleLists)
        {
            if (a.tag != b.tag)
            {
                EXPECT_NE(&a.get(), &b.get());
            }
        }
    }
}

TEST(ChoreSharedStatics, ClearingEmptiesBeginEndCreateThenDestroy)
{
    std::string log;
    FillSubtitleLists(log);
    ClearSubtitleCallbacks();
    EXPECT_EQ(log, "bbeeccdd");
    for (const SubtitleList& list : kSubtitleLists)
        EXPECT_TRUE(list.get().IsEmpty()) << list.tag;
}

// The script host empties the lists whenever it closes its state through the slot the row fills;
// without the row's start nothing empties them.
TEST(ChoreSharedStatics, StartUpRowFillsTheScriptHostsClearingSlot)
{
    const EngineStartUpRow& row = SubtitleListsRow();
    ASSERT_NE(row.start, nullptr);
    ASSERT_NE(row.stop, nullptr);
    auto& slot = GetScriptHostHooks().subtitles.clearSubtitleCallbacks;
    ASSERT_NE(slot, nullptr);

    std::string log;
    FillSubtitleLists(log);
    slot();
    EXPECT_EQ(log, "bbeeccdd");

    row.stop();
    EXPECT_EQ(slot, nullptr);
    EXPECT_TRUE(row.start());
    EXPECT_EQ(slot, &ClearSubtitleCallbacks);
}

TEST(ChoreSharedStatics, KeysAndPrefixKeepTheirExactTexts)
{
    EXPECT_EQ(kAnimationConstraintsKey, Symbol(" Use Animation Constraints "));
    EXPECT_NE(kAnimationConstraintsKey, Symbol("Use Animation Constraints"));
    EXPECT_NE(kAnimationConstraintsKey, Symbol(" Use Animation Constraints"));
    EXPECT_STREQ(kLipSyncStyleGuidePrefix.c_str(), "Style Guide");
    String transition = kLipSyncStyleGuidePrefix;
    transition += ":Transition";
    EXPECT_EQ(Symbol(transition), Symbol("Style Guide:Transition"));
}
} // namespace
