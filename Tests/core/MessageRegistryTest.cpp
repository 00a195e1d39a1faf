#include "core/diag/MessageRegistry.h"
#include "core/hashing/CRC.h"
#include "core/text/Symbol.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{

class MessageRegistryThreadedTest : public ::testing::Test
{
protected:
    void SetUp() override { MessageRegistry::Create(); }
    void TearDown() override { MessageRegistry::Destroy(); }
};

TEST_F(MessageRegistryThreadedTest, KeyedReportIsStoredOnceWithItsFirstText)
{
    const Symbol id("EnvLightOverflow");
    MessageRegistry::ReportKeyed(1, id, "Too many lights: %d of %d", 9, 8);
    MessageRegistry::ReportKeyed(1, id, "Too many lights: %d of %d", 12, 8);
    ASSERT_EQ(MessageRegistry::GetMessageCount(), 1);
    const MessageRegistry::Message* message = MessageRegistry::FindMessage(id.GetCRC());
    ASSERT_NE(message, nullptr);
    EXPECT_STREQ(message->mpText, "Too many lights: 9 of 8");
    EXPECT_EQ(message->mLength, static_cast<int32_t>(std::strlen("Too many lights: 9 of 8")));
    EXPECT_EQ(message->mKind, 1);
    EXPECT_EQ(message->mCount, 0);
    EXPECT_EQ(message->mFlag, 0);
    // The text sits right after the header in the same 32-byte-aligned block.
    EXPECT_EQ(message->mpText, reinterpret_cast<const char*>(message + 1));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(message) % 32, 0u);
}

TEST_F(MessageRegistryThreadedTest, UnkeyedReportsAreKeyedByTheirText)
{
    MessageRegistry::ReportFormat(2, "first %s", "text");
    MessageRegistry::ReportFormat(2, "second text");
    MessageRegistry::ReportFormat(2, "first %s", "text");
    MessageRegistry::ReportFormat(2, "FIRST text"); // no case folding: a different text
    ASSERT_EQ(MessageRegistry::GetMessageCount(), 3);
    EXPECT_STREQ(MessageRegistry::GetMessageAt(0)->mpText, "first text");
    EXPECT_STREQ(MessageRegistry::GetMessageAt(1)->mpText, "second text");
    EXPECT_STREQ(MessageRegistry::GetMessageAt(2)->mpText, "FIRST text");
    EXPECT_EQ(MessageRegistry::GetMessageAt(3), nullptr);
    EXPECT_EQ(MessageRegistry::GetMessageAt(0)->mId, CRC64(0, "first text", 10));
}

TEST_F(MessageRegistryThreadedTest, KeyedReportMatchingAnEarlierTextIdIsADuplicate)
{
    MessageRegistry::ReportFormat(1, "shared");
    const Symbol sameHash(CRC64(0, "shared", 6));
    MessageRegistry::ReportKeyed(1, sameHash, "another text");
    ASSERT_EQ(MessageRegistry::GetMessageCount(), 1);
    EXPECT_STREQ(MessageRegistry::GetMessageAt(0)->mpText, "shared");
}

TEST_F(MessageRegistryThreadedTest, LongFormattedTextIsCutTo2047Characters)
{
    const std::string longText(3000, 'x');
    MessageRegistry::ReportFormat(0, "%s", longText.c_str());
    ASSERT_EQ(MessageRegistry::GetMessageCount(), 1);
    const MessageRegistry::Message* message = MessageRegistry::GetMessageAt(0);
    EXPECT_EQ(message->mLength, 2047);
    EXPECT_EQ(std::strlen(message->mpText), 2047u);
}

TEST_F(MessageRegistryThreadedTest, ExplicitLengthAndMeasuredLength)
{
    MessageReport report;
    report.mId = 42;
    report.mKind = 3;
    report.mpText = "abcdef";
    report.mLength = 3;
    MessageRegistry::Report(report);
    const MessageRegistry::Message* message = MessageRegistry::FindMessage(42);
    ASSERT_NE(message, nullptr);
    EXPECT_STREQ(message->mpText, "abc");
    EXPECT_EQ(message->mLength, 3);

    MessageReport measured;
    measured.mpText = "measured";
    MessageRegistry::Report(measured);
    EXPECT_NE(MessageRegistry::FindMessage(CRC64(0, "measured", 8)), nullptr);
}

TEST_F(MessageRegistryThreadedTest, DestroyedRegistryIgnoresReportsAndARecreatedOneStartsEmpty)
{
    MessageRegistry::ReportFormat(0, "before");
    MessageRegistry::Destroy();
    EXPECT_FALSE(MessageRegistry::Exists());
    MessageRegistry::ReportFormat(0, "while gone");
    EXPECT_EQ(MessageRegistry::GetMessageCount(), 0);
    MessageRegistry::Create();
    EXPECT_EQ(MessageRegistry::GetMessageCount(), 0);
    MessageRegistry::ReportFormat(0, "after");
    EXPECT_EQ(MessageRegistry::GetMessageCount(), 1);
}

TEST_F(MessageRegistryThreadedTest, ConcurrentReportsStoreEachIdExactlyOnce)
{
    constexpr int kThreads = 8;
    constexpr int kIds = 64;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([t] {
            for (int round = 0; round < 4; ++round)
                for (int i = 0; i < kIds; ++i)
                    MessageRegistry::ReportKeyed(1, Symbol(static_cast<uint64_t>(i + 1)), "id %d from %d", i, t);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_EQ(MessageRegistry::GetMessageCount(), kIds);
    for (int i = 0; i < kIds; ++i)
        EXPECT_NE(MessageRegistry::FindMessage(static_cast<uint64_t>(i + 1)), nullptr);
}

TEST_F(MessageRegistryThreadedTest, ReportsRacingWithDestroyAndCreateAreSafe)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back([t] {
            for (int i = 0; i < 2000; ++i)
                MessageRegistry::ReportFormat(0, "thread %d message %d", t, i % 50);
        });
    }
    for (int i = 0; i < 200; ++i)
    {
        MessageRegistry::Destroy();
        MessageRegistry::Create();
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_LE(MessageRegistry::GetMessageCount(), 4 * 50);
}

} // namespace
