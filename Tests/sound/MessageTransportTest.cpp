#include "sound/MessageQueue.h"
#include "sound/MessageRoundTrip.h"

#include "core/thread/SyncEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{

// The ids and payload bytes each handler saw, in order.
struct MessageLog
{
    std::vector<std::string> seen;
};

void LogFirst(void* owner, const uint8_t* payload)
{
    static_cast<MessageLog*>(owner)->seen.push_back(std::string("first:") + static_cast<char>(payload[0]));
}

void LogSecond(void* owner, const uint8_t* payload)
{
    static_cast<MessageLog*>(owner)->seen.push_back(std::string("second:") + static_cast<char>(payload[0]));
}

constexpr MessageHandlerRow kMessageTestRows[] = {{"First", &LogFirst}, {"Second", &LogSecond}};

struct MessageBufferStorage
{
    explicit MessageBufferStorage(uint64_t capacity) : bytes(capacity)
    {
        buffer.mpData = bytes.data();
        buffer.mCapacity = capacity;
    }
    std::vector<uint8_t> bytes;
    MessageBuffer buffer;
};

TEST(MessageBuffer, LaysMessagesBackToBackAndWalksThem)
{
    struct Case
    {
        uint64_t firstPayload;
        uint64_t expectedFirstEnd;
    };
    const Case cases[] = {{0, 16}, {3, 19}, {8, 24}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.firstPayload);
        MessageBufferStorage storage(256);
        const uint8_t bytes[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
        ASSERT_TRUE(storage.buffer.Post(Symbol("First"), bytes, c.firstPayload));
        EXPECT_EQ(storage.buffer.mSize, c.expectedFirstEnd);
        ASSERT_TRUE(storage.buffer.Post(Symbol("Second"), "z", 1));
        EXPECT_EQ(storage.buffer.mSize, c.expectedFirstEnd + 17);

        uint64_t storedId = 0;
        std::memcpy(&storedId, storage.bytes.data() + c.expectedFirstEnd, 8);
        EXPECT_EQ(storedId, Symbol("second").GetCRC()); // ids are case-blind Symbols

        Symbol id;
        const uint8_t* cursor = nullptr;
        ASSERT_TRUE(storage.buffer.Next(id, cursor));
        EXPECT_EQ(id, Symbol("First"));
        EXPECT_EQ(cursor, storage.bytes.data() + 16);
        ASSERT_TRUE(storage.buffer.Next(id, cursor));
        EXPECT_EQ(id, Symbol("Second"));
        EXPECT_EQ(*cursor, 'z');
        EXPECT_FALSE(storage.buffer.Next(id, cursor));
    }
}

TEST(MessageBuffer, RefusesWhatDoesNotFitAndNeverReadsPastItsSize)
{
    MessageBufferStorage storage(40);
    ASSERT_TRUE(storage.buffer.Post(Symbol("First"), "12345678", 8));
    const std::vector<uint8_t> before(storage.bytes.begin(), storage.bytes.begin() + 24);
    EXPECT_FALSE(storage.buffer.Post(Symbol("Second"), "1", 1)); // 24 + 17 > 40
    EXPECT_EQ(storage.buffer.mSize, 24u);
    EXPECT_EQ(std::vector<uint8_t>(storage.bytes.begin(), storage.bytes.begin() + 24), before);
    EXPECT_TRUE(storage.buffer.PostEmpty(Symbol("Second"))); // exactly 40
    EXPECT_FALSE(storage.buffer.PostEmpty(Symbol("Second")));

    struct Case
    {
        uint64_t size;
        uint64_t claimedPayload;
        int messages;
    };
    // Less than a header in use, and a header whose payload would reach past the bytes in use.
    const Case cases[] = {{0, 0, 0}, {15, 0, 0}, {16, 0, 1}, {16, 1, 0}, {24, 9, 0}, {40, 8, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        std::memcpy(storage.bytes.data() + 8, &c.claimedPayload, 8);
        storage.buffer.mSize = c.size;
        Symbol id;
        const uint8_t* cursor = nullptr;
        int messages = 0;
        while (storage.buffer.Next(id, cursor))
            ++messages;
        EXPECT_EQ(messages, c.messages);
    }
}

TEST(MessageQueue, FlushHandsOverWholeBuffersAndDispatchStopsAtAnUnknownId)
{
    MessageQueue queue(1024, true);
    MessageLog log;
    MessageHandlerTable table;
    table.Register(&log, kMessageTestRows);

    EXPECT_TRUE(queue.IsWriteBufferEmpty());
    queue.GetWriteBuffer()->Post(Symbol("First"), "1", 1);
    queue.GetWriteBuffer()->Post(Symbol("Unknown"), "x", 1);
    queue.GetWriteBuffer()->Post(Symbol("Second"), "2", 1);
    EXPECT_TRUE(queue.Flush());
    EXPECT_FALSE(queue.IsHandOverEmpty());

    // Until the consumer takes it, a second flush moves nothing and keeps the new messages.
    queue.GetWriteBuffer()->Post(Symbol("Second"), "3", 1);
    EXPECT_FALSE(queue.Flush());
    EXPECT_FALSE(queue.IsWriteBufferEmpty());

    EXPECT_EQ(queue.Dispatch(table), 1u);
    EXPECT_EQ(log.seen, (std::vector<std::string>{"first:1"}));
    EXPECT_TRUE(queue.IsHandOverEmpty());
    EXPECT_EQ(queue.Dispatch(table), 0u);

    EXPECT_TRUE(queue.Flush());
    EXPECT_EQ(queue.Dispatch(table), 1u);
    EXPECT_EQ(log.seen.back(), "second:3");
}

TEST(MessageQueue, SidePostsArriveAfterTheFlushThatTakesThemIn)
{
    MessageQueue queue(1024, true);
    MessageLog log;
    MessageHandlerTable table;
    table.Register(&log, kMessageTestRows);

    queue.GetWriteBuffer()->Post(Symbol("First"), "a", 1);
    MessageBuffer* shared = queue.LockShared();
    ASSERT_NE(shared, nullptr);
    shared->Post(Symbol("Second"), "s", 1);
    queue.UnlockShared();
    queue.GetWriteBuffer()->Post(Symbol("First"), "b", 1);

    ASSERT_TRUE(queue.Flush()); // publishes a, b; the side post starts the next buffer
    EXPECT_FALSE(queue.IsWriteBufferEmpty());
    queue.GetWriteBuffer()->Post(Symbol("First"), "c", 1);
    EXPECT_EQ(queue.Dispatch(table), 2u);
    ASSERT_TRUE(queue.Flush());
    EXPECT_EQ(queue.Dispatch(table), 2u);
    EXPECT_EQ(log.seen, (std::vector<std::string>{"first:a", "first:b", "second:s", "first:c"}));

    MessageQueue plain(1024, false);
    EXPECT_EQ(plain.LockShared(), nullptr);
    plain.UnlockShared();
}

TEST(MessageHandlerTable, FirstRegistrationOfAnIdHolds)
{
    MessageLog log;
    MessageHandlerTable table;
    const MessageHandlerRow rows[] = {{"First", &LogFirst}, {"first", &LogSecond}, {"Second", &LogSecond}};
    table.Register(&log, rows);
    EXPECT_EQ(table.GetCount(), 2u);
    EXPECT_EQ(table.Find(Symbol("FIRST")), &LogFirst);
    EXPECT_EQ(table.Find(Symbol("Third")), nullptr);
}

template <int K>
void RecordTableRow(void* owner, const uint8_t*)
{
    *static_cast<int*>(owner) = K;
}

constexpr MessageHandlerRow kSizedTableRows[] = {
    {"Row0", &RecordTableRow<0>}, {"Row1", &RecordTableRow<1>}, {"Row2", &RecordTableRow<2>},
    {"Row3", &RecordTableRow<3>}, {"Row4", &RecordTableRow<4>}, {"Row5", &RecordTableRow<5>},
    {"Row6", &RecordTableRow<6>}, {"Row7", &RecordTableRow<7>}, {"Row8", &RecordTableRow<8>}};

TEST(MessageHandlerTable, FindsEveryRowAndNothingBetweenThemAtEverySize)
{
    constexpr size_t kRowCount = sizeof(kSizedTableRows) / sizeof(kSizedTableRows[0]);
    for (size_t size = 0; size <= kRowCount; ++size)
    {
        SCOPED_TRACE(size);
        MessageHandlerTable table;
        table.Register(nullptr, kSizedTableRows, size);
        EXPECT_EQ(table.GetCount(), size);
        for (size_t row = 0; row < kRowCount; ++row)
        {
            const uint64_t crc = Symbol(kSizedTableRows[row].name).GetCRC();
            EXPECT_EQ(table.Find(Symbol(crc)), row < size ? kSizedTableRows[row].handler : nullptr);
            EXPECT_EQ(table.Find(Symbol(crc - 1)), nullptr);
            EXPECT_EQ(table.Find(Symbol(crc + 1)), nullptr);
        }
        EXPECT_EQ(table.Find(Symbol(uint64_t{0})), nullptr);
        EXPECT_EQ(table.Find(Symbol(~uint64_t{0})), nullptr);
    }
}

struct RoundTripConsumer
{
    MessageQueue queue{1024, false};
    SyncEvent wake;
    std::atomic<bool> quit{false};
    std::atomic<int32_t> wakeUps{0};
};

void AnswerDouble(void*, const uint8_t* payload)
{
    float value = 0.0f;
    std::memcpy(&value, payload + 8, sizeof(value));
    WriteReply(payload, value * 2.0f);
}

constexpr MessageHandlerRow kRoundTripRows[] = {{"Double", &AnswerDouble}};

TEST(MessageQueueThreaded, RoundTripsAreAnsweredByTheConsumerAfterItWakes)
{
    RoundTripConsumer consumer;
    MessageHandlerTable table;
    table.Register(&consumer, kRoundTripRows);
    std::thread audio([&] {
        while (!consumer.quit.load())
        {
            // A long wait: the answers must come from the wake-up, not from a time-out.
            if (!consumer.wake.WaitFor(60000))
                continue;
            consumer.wake.Reset();
            consumer.wakeUps.fetch_add(1);
            consumer.queue.Dispatch(table);
        }
    });
    for (int i = 0; i < 50; ++i)
    {
        const float asked = static_cast<float>(i) + 0.5f;
        EXPECT_EQ(RoundTrip<float>(consumer.queue, &consumer.wake, Symbol("Double"), &asked, sizeof(asked), -1.0f),
                  asked * 2.0f);
    }
    EXPECT_GE(consumer.wakeUps.load(), 1);
    consumer.quit.store(true);
    consumer.wake.Set();
    audio.join();
}

} // namespace
