// The frame's posting of event bank requests: which "LoadEventBank" / "UnloadEventBank" messages
// reach the immediate queue (payload bytes), and what the loaded sets hold afterwards.

#include "sound/MessageQueue.h"
#include "sound/SoundEventBankPosting.h"

#include "core/thread/SyncEvent.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
struct PostedBankMessage
{
    Symbol id;
    uint64_t fields[3];
    bool operator==(const PostedBankMessage& other) const
    {
        return id == other.id && std::memcmp(fields, other.fields, sizeof(fields)) == 0;
    }
};

// Every bank but "Nowhere.bank" lies in "<Banks>".
Symbol LocateTestBank(Symbol bank)
{
    return bank == Symbol("Nowhere.bank") ? Symbol() : Symbol("<Banks>");
}

class SoundEventBankPostingTest : public ::testing::Test
{
protected:
    EventBankPosting Post()
    {
        return PostEventBankChanges({mLoaded, mToLoad, mToUnload}, mQueue, &mWake, &LocateTestBank);
    }
    // Takes what the audio thread would receive.
    std::vector<PostedBankMessage> Taken()
    {
        std::vector<PostedBankMessage> out;
        MessageBuffer* buffer = mQueue.TakePublished();
        if (buffer == nullptr)
            return out;
        Symbol id;
        for (const uint8_t* cursor = nullptr; buffer->Next(id, cursor);)
        {
            uint64_t size = 0;
            std::memcpy(&size, cursor - 8, sizeof(size));
            EXPECT_EQ(size, kEventBankPayloadSize);
            PostedBankMessage message{id, {}};
            std::memcpy(message.fields, cursor, sizeof(message.fields));
            out.push_back(message);
        }
        buffer->mSize = 0;
        return out;
    }
    static PostedBankMessage Load(const char* bank, const char* owner)
    {
        return {Symbol("LoadEventBank"), {Symbol(bank).GetCRC(), Symbol("<Banks>").GetCRC(), Symbol(owner).GetCRC()}};
    }
    static PostedBankMessage Unload(Symbol bank, Symbol location, const char* owner)
    {
        return {Symbol("UnloadEventBank"), {bank.GetCRC(), location.GetCRC(), Symbol(owner).GetCRC()}};
    }
    void LoadNow(const char* bank, const char* owner)
    {
        mToLoad[Symbol(owner)].insert(Symbol(bank));
        ASSERT_EQ(Post(), EventBankPosting::ePosted);
        Taken();
    }

    EventBankSets mLoaded;
    EventBankSets mToLoad;
    EventBankSets mToUnload;
    MessageQueue mQueue{4096, false};
    SyncEvent mWake;
};

TEST_F(SoundEventBankPostingTest, NothingAskedPostsNothing)
{
    EXPECT_EQ(Post(), EventBankPosting::eNothingAsked);
    EXPECT_TRUE(Taken().empty());
}

TEST_F(SoundEventBankPostingTest, ALoadCarriesBankLocationAndOwnerAndIsKept)
{
    mToLoad[Symbol("Scene")].insert(Symbol("Music.bank"));
    EXPECT_EQ(Post(), EventBankPosting::ePosted);
    EXPECT_EQ(Taken(), std::vector<PostedBankMessage>{Load("Music.bank", "Scene")});
    EXPECT_TRUE(mWake.WaitFor(0));
    EXPECT_EQ(mLoaded[Symbol("Scene")], std::set<Symbol>{Symbol("Music.bank")});
    EXPECT_TRUE(mToLoad.empty());
    // Asked again while loaded: nothing new to say.
    mToLoad[Symbol("Scene")].insert(Symbol("Music.bank"));
    EXPECT_EQ(Post(), EventBankPosting::ePosted);
    EXPECT_TRUE(Taken().empty());
}

TEST_F(SoundEventBankPostingTest, ABankAskedAndReleasedInOneFrameSendsNothing)
{
    mToLoad[Symbol("Scene")].insert(Symbol("Music.bank"));
    mToUnload[Symbol("Scene")].insert(Symbol("Music.bank"));
    EXPECT_EQ(Post(), EventBankPosting::ePosted);
    EXPECT_TRUE(Taken().empty());
    EXPECT_TRUE(mLoaded[Symbol("Scene")].empty());
}

TEST_F(SoundEventBankPostingTest, ReleasingEveryBankOfAnOwnerSendsOneMessageWithoutNames)
{
    LoadNow("Music.bank", "Scene");
    LoadNow("Voices.bank", "Scene");
    mToUnload[Symbol("Scene")] = mLoaded[Symbol("Scene")];
    EXPECT_EQ(Post(), EventBankPosting::ePosted);
    EXPECT_EQ(Taken(), std::vector<PostedBankMessage>{Unload(Symbol(), Symbol(), "Scene")});
    EXPECT_TRUE(mLoaded[Symbol("Scene")].empty());
}

TEST_F(SoundEventBankPostingTest, AListKeepingOneBankAndDroppingAnotherUnloadsOnlyTheDroppedOne)
{
    LoadNow("Keep.bank", "Scene");
    LoadNow("Drop.bank", "Scene");
    // The scene's list changed to {Keep}: all of its banks released, then the list asked again.
    mToUnload[Symbol("Scene")] = mLoaded[Symbol("Scene")];
    mToLoad[Symbol("Scene")].insert(Symbol("Keep.bank"));
    EXPECT_EQ(Post(), EventBankPosting::ePosted);
    EXPECT_EQ(Taken(), std::vector<PostedBankMessage>{Unload(Symbol("Drop.bank"), Symbol("<Banks>"), "Scene")});
    EXPECT_EQ(mLoaded[Symbol("Scene")], std::set<Symbol>{Symbol("Keep.bank")});
}

TEST_F(SoundEventBankPostingTest, ABankNoLocationHoldsIsNotLoadedButItsReleaseIsPosted)
{
    LoadNow("Nowhere.bank", "Scene");
    LoadNow("Music.bank", "Scene");
    EXPECT_EQ(mLoaded[Symbol("Scene")].count(Symbol("Nowhere.bank")), 1u);
    mToUnload[Symbol("Scene")].insert(Symbol("Nowhere.bank"));
    EXPECT_EQ(Post(), EventBankPosting::ePosted);
    EXPECT_EQ(Taken(), std::vector<PostedBankMessage>{Unload(Symbol("Nowhere.bank"), Symbol(), "Scene")});
}

TEST_F(SoundEventBankPostingTest, RequestsThatDoNotFitStayForTheNextFrame)
{
    MessageQueue small{64, false};
    mToLoad[Symbol("Scene")] = {Symbol("A.bank"), Symbol("B.bank")};
    EXPECT_EQ(PostEventBankChanges({mLoaded, mToLoad, mToUnload}, small, nullptr, &LocateTestBank),
              EventBankPosting::eDeferred);
    EXPECT_TRUE(small.IsWriteBufferEmpty());
    EXPECT_EQ(mToLoad[Symbol("Scene")].size(), 2u);
    EXPECT_TRUE(mLoaded.empty());
    // Posted in the set's order.
    std::vector<PostedBankMessage> expected;
    for (Symbol bank : mToLoad[Symbol("Scene")])
        expected.push_back(
            {Symbol("LoadEventBank"), {bank.GetCRC(), Symbol("<Banks>").GetCRC(), Symbol("Scene").GetCRC()}});
    EXPECT_EQ(Post(), EventBankPosting::ePosted);
    EXPECT_EQ(Taken(), expected);
}
} // namespace
