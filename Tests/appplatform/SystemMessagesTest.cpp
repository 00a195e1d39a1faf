#include "app/platform/PendingSystemMessages.h"
#include "app/platform/SystemMessageBase.h"
#include "app/platform/SystemMessageCollectionBase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

// A message that records what the collection asks of it.
class RecordingMessage : public SystemMessageBase
{
public:
    explicit RecordingMessage(std::vector<int32_t>* dismissed) : mpDismissed(dismissed) {}
    void Show() override {}
    void Update() override {}
    void Dismiss() override { mpDismissed->push_back(mID); }
    bool IsVisible() override { return false; }

private:
    std::vector<int32_t>* mpDismissed;
};

class RecordingCollection : public SystemMessageCollectionBase
{
public:
    SystemMessageBase* CreateMessage() override
    {
        ++mCreated;
        return new RecordingMessage(&mDismissed);
    }
    std::vector<int32_t> mDismissed;
    int mCreated = 0;
};

TEST(SystemMessageBase, TextsAreCopiesOwnedByTheMessage)
{
    RecordingCollection collection;
    SystemMessageBase* message = collection.GetOrCreate(1);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->GetDefaultText(), nullptr);

    char buffer[16];
    std::strcpy(buffer, "first");
    message->SetDefaultText(buffer);
    std::strcpy(buffer, "changed");
    ASSERT_NE(message->GetDefaultText(), nullptr);
    EXPECT_STREQ(message->GetDefaultText(), "first");
    message->SetDefaultText("second"); // the first copy is freed (the sanitizer build checks)
    EXPECT_STREQ(message->GetDefaultText(), "second");

    std::strcpy(buffer, "keyed");
    EXPECT_TRUE(message->SetText(7, buffer));
    std::strcpy(buffer, "overwritten");
    EXPECT_STREQ(message->GetText(7), "keyed");
    EXPECT_EQ(message->GetText(8), nullptr);

    message->ClearDefaultText();
    EXPECT_EQ(message->GetDefaultText(), nullptr);
    message->ClearDefaultText();
    EXPECT_STREQ(message->GetText(7), "keyed");
    EXPECT_TRUE(message->SetText(7, nullptr));
    EXPECT_EQ(message->GetText(7), nullptr);
}

TEST(SystemMessageBase, SettingsAndConstructors)
{
    std::vector<int32_t> dismissed;
    RecordingMessage plain(&dismissed);
    EXPECT_EQ(plain.mID, -1);
    EXPECT_EQ(plain.mFirstSetting, 1);
    EXPECT_EQ(plain.mSecondSetting, 5.0f);
    EXPECT_EQ(plain.mThirdSetting, 1);

    class Configured : public SystemMessageBase
    {
    public:
        Configured() : SystemMessageBase(4, 2, 1.5f, 3) {}
        void Show() override {}
        void Update() override {}
        void Dismiss() override {}
        bool IsVisible() override { return true; }
    } configured;
    EXPECT_EQ(configured.mID, 4);
    EXPECT_EQ(configured.mFirstSetting, 2);
    EXPECT_EQ(configured.mSecondSetting, 1.5f);
    EXPECT_EQ(configured.mThirdSetting, 3);
}

TEST(SystemMessageCollection, GetOrCreateMakesEachIdOnce)
{
    RecordingCollection collection;
    EXPECT_EQ(collection.Find(3), nullptr);
    SystemMessageBase* message = collection.GetOrCreate(3);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->mID, 3);
    EXPECT_EQ(collection.GetOrCreate(3), message);
    EXPECT_EQ(collection.Find(3), message);
    EXPECT_EQ(collection.mCreated, 1);
}

TEST(SystemMessageCollection, ShowingKeepsOneMessagePending)
{
    RecordingCollection collection;
    collection.GetOrCreate(5);
    collection.GetOrCreate(7);
    EXPECT_EQ(collection.GetCurrent(), -1);

    collection.Show(5);
    collection.Show(5);
    EXPECT_TRUE(collection.mDismissed.empty());
    EXPECT_EQ(collection.GetCurrent(), 5);

    collection.Show(7);
    EXPECT_EQ(collection.mDismissed, std::vector<int32_t>{5});
    EXPECT_EQ(collection.GetCurrent(), 7);

    collection.Remove(7);
    EXPECT_EQ(collection.GetCurrent(), -1);
    collection.Show(5);
    collection.ClearPending();
    EXPECT_EQ(collection.GetCurrent(), -1);
}

TEST(SystemMessageCollection, ClearAllDefaultTextsClearsEveryMessage)
{
    RecordingCollection collection;
    for (int32_t id : {1, 2, 3})
        collection.GetOrCreate(id)->SetDefaultText("text");
    collection.ClearAllDefaultTexts();
    for (int32_t id : {1, 2, 3})
        EXPECT_EQ(collection.Find(id)->GetDefaultText(), nullptr) << id;
}

TEST(SystemMessageCollection, TheEngineInstallsNone)
{
    EXPECT_EQ(GetSystemMessageCollection(), nullptr);
    EXPECT_FALSE(HasSystemMessageCollection());
    RecordingCollection collection;
    SetSystemMessageCollection(&collection);
    EXPECT_EQ(GetSystemMessageCollection(), &collection);
    EXPECT_TRUE(HasSystemMessageCollection());
    SetSystemMessageCollection(nullptr);
    EXPECT_FALSE(HasSystemMessageCollection());
}

TEST(PendingSystemMessages, UpdateRunsQueuedCallsInOrderOnce)
{
    PendingSystemMessages pending;
    pending.Update(); // an empty queue
    EXPECT_EQ(pending.GetQueuedCount(), 0);

    std::vector<int> ran;
    const int32_t first = pending.Add([&] { ran.push_back(1); });
    const int32_t second = pending.Add([&] { ran.push_back(2); });
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(pending.GetQueuedCount(), 2);
    pending.Update();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_EQ(pending.GetQueuedCount(), 0);
    pending.Update();
    EXPECT_EQ(ran.size(), 2u);
    EXPECT_EQ(pending.Add([] {}), 3); // ids are never reused
}

TEST(PendingSystemMessages, CallsQueuedDuringTheDrainRunInTheSameDrain)
{
    PendingSystemMessages pending;
    std::vector<int> ran;
    pending.Add([&] {
        ran.push_back(1);
        pending.Add([&] {
            ran.push_back(2);
            pending.Add([&] { ran.push_back(3); });
        });
    });
    pending.Update();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(pending.GetQueuedCount(), 0);
    EXPECT_EQ(&PendingSystemMessages::Get(), &PendingSystemMessages::Get());
}

} // namespace
