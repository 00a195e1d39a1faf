// The event records of an event log page: written by the engine's meta stream writer and read back
// key by key and value by value, laid out as hand-made bytes say, copied deeply with the page, and
// refused (without reading past the data or reserving for a count) when counts or data fall short.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/diag/EventLoggerEvent.h"
#include "core/memory/LinearHeap.h"
#include "resources/eventstorage/EventRecordStoredForm.h"
#include "resources/eventstorage/EventStorage.h"
#include "streams/MetaStream_JSON.h"
#include "support/MetaStreamTestSupport.h"

namespace
{
struct PageValueRow
{
    uint8_t mKind;
    int8_t mLevel;
    uint64_t mPayload;
    bool operator==(const PageValueRow&) const = default;
};
struct PageKeyRow
{
    uint64_t mKey;
    std::vector<PageValueRow> mValues;
    bool operator==(const PageKeyRow&) const = default;
};
struct PageEventRow
{
    int32_t mEventID;
    int32_t mMaxSeverity;
    std::vector<PageKeyRow> mKeys;
    bool operator==(const PageEventRow&) const = default;
};

uint64_t DoubleBits(double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

void FillPage(EventStoragePage& page, const std::vector<PageEventRow>& events)
{
    for (const PageEventRow& row : events)
    {
        EventLoggerEvent* event = page.AddEmptyEvent();
        ASSERT_NE(event, nullptr);
        event->mEventID = row.mEventID;
        event->mMaxSeverity = row.mMaxSeverity;
        for (const PageKeyRow& key : row.mKeys)
        {
            EventKeyGroup* group = EventRecords::AppendKeyGroup(*page.GetEventHeap(), *event, Symbol(key.mKey));
            ASSERT_NE(group, nullptr);
            for (const PageValueRow& v : key.mValues)
            {
                EventValue value;
                value.mKind = v.mKind;
                value.mLevel = v.mLevel;
                value.mSymbol = v.mPayload;
                ASSERT_NE(EventRecords::AppendValue(*page.GetEventHeap(), *group, value), nullptr);
            }
        }
    }
}

// The page's events as rows, walking the lists both ways so that broken back links show.
std::vector<PageEventRow> PageEvents(const EventStoragePage& page)
{
    std::vector<PageEventRow> events;
    const EventLoggerEvent* previous = nullptr;
    for (const EventLoggerEvent* event = page.GetFirstEvent(); event != nullptr; event = event->mpNext)
    {
        EXPECT_EQ(event->mpPrev, previous);
        previous = event;
        PageEventRow row{event->mEventID, event->mMaxSeverity, {}};
        int32_t groups = 0;
        for (const EventKeyGroup* group = event->mpFirstGroup; group != nullptr; group = group->mpNext, ++groups)
        {
            PageKeyRow key{group->mKey.GetCRC(), {}};
            for (const EventValue* value = group->mpFirstValue; value != nullptr; value = value->mpNext)
                key.mValues.push_back({value->mKind, value->mLevel, value->mSymbol});
            EXPECT_EQ(static_cast<size_t>(group->mValueCount), key.mValues.size());
            row.mKeys.push_back(key);
        }
        EXPECT_EQ(event->mGroupCount, groups);
        events.push_back(row);
    }
    EXPECT_EQ(static_cast<size_t>(page.GetEventCount()), events.size());
    return events;
}

const std::vector<PageEventRow>& EveryKindEvents()
{
    static const std::vector<PageEventRow> events = {
        {1,
         20,
         {{Symbol("Name").GetCRC(), {{0, 3, Symbol("Guard").GetCRC()}, {0, 1, Symbol("Door").GetCRC()}}},
          {Symbol("Count").GetCRC(), {{1, 0, static_cast<uint64_t>(int64_t{-5})}, {1, 2, 7}}},
          {Symbol("Time").GetCRC(), {{2, 1, DoubleBits(0.5)}}},
          // A kind past the known three stores no payload, so it reads back as 0.
          {Symbol("Other").GetCRC(), {{7, -4, 0}}},
          {Symbol("Empty").GetCRC(), {}}}},
    };
    return events;
}

// One event with an integer under "B" and a Symbol under "A", in that key order.
const std::vector<PageEventRow>& TwoKeyEvent()
{
    static const std::vector<PageEventRow> events = {
        {9, 2, {{Symbol("B").GetCRC(), {{1, 2, 300}}}, {Symbol("A").GetCRC(), {{0, 1, Symbol("x").GetCRC()}}}}},
    };
    return events;
}

// The default section of a page written with the events.
Bytes PageSection(const std::vector<PageEventRow>& events)
{
    EventStoragePage page;
    page.mVersion = 1;
    page.mSessionID = 0x0102030405060708ull;
    page.mFlushedNameOnDisk = "log_Page9.epage";
    FillPage(page, events);
    int32_t result = eMetaOp_Fail;
    const Bytes stream = WriteObject(page, &result);
    EXPECT_EQ(result, eMetaOp_Succeed);
    return DefaultSection(stream);
}

// Bytes of the page's members alone (the section of a page without events, less its count).
size_t PageMembersSize()
{
    return PageSection({}).size() - 4;
}
} // namespace

TEST(EventStoragePageEvents, EventsReadBackKeyByKeyAndValueByValue)
{
    struct Case
    {
        const char* mpName;
        std::vector<PageEventRow> mEvents;
    };
    const Case cases[] = {
        {"no events", {}},
        {"one event without keys", {{5, 1, {}}}},
        {"every value kind", EveryKindEvents()},
        {"several events", {{1, 1, {{Symbol("A").GetCRC(), {{1, 1, 1}}}}}, {2, -1, {}}, TwoKeyEvent()[0]}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mpName);
        EventStoragePage page;
        FillPage(page, c.mEvents);
        int32_t result = eMetaOp_Fail;
        const Bytes stream = WriteObject(page, &result);
        ASSERT_EQ(result, eMetaOp_Succeed);

        EventStoragePage back;
        FillPage(back, TwoKeyEvent()); // a read replaces what the page held
        ASSERT_EQ(ReadObject(stream, back), eMetaOp_Succeed);
        EXPECT_EQ(PageEvents(back), c.mEvents);
        // What reads writes the same bytes again.
        int32_t again = eMetaOp_Fail;
        EXPECT_EQ(WriteObject(back, &again), stream);
        EXPECT_EQ(again, eMetaOp_Succeed);
    }
}

// Uploads write pages as JSON; the versioned form keeps every count and reads back.
TEST(EventStoragePageEvents, EventsReadBackThroughTheVersionedJsonStream)
{
    const int format = MetaStream_JSON::eFormat_Versioned;
    EventStoragePage page;
    FillPage(page, EveryKindEvents());
    FillPage(page, TwoKeyEvent());
    Ptr<DataStream> target = NewMemoryStream();
    {
        MetaStream_JSON stream(format);
        ASSERT_TRUE(stream.Attach(target, eMetaStreamMode_Write, MetaStreamParams()));
        ASSERT_EQ(MetaSerializeObject(&stream, &page, GetMetaClassDescription<EventStoragePage>()), eMetaOp_Succeed);
        stream.Close();
    }
    ByteSource source(StreamBytes(target));
    MetaStream_JSON stream(format);
    ASSERT_TRUE(stream.Attach(source.mStream, eMetaStreamMode_Read, MetaStreamParams()));
    EventStoragePage back;
    ASSERT_EQ(MetaSerializeObject(&stream, &back, GetMetaClassDescription<EventStoragePage>()), eMetaOp_Succeed);
    EXPECT_EQ(PageEvents(back), PageEvents(page));
}

TEST(EventStoragePageEvents, StoreCurrentPageKeepsItsEvents)
{
    EventStorage store;
    store.mEventStoragePageSize = 5120;
    FillPage(store.EnsureCurrentPage(), EveryKindEvents());
    int32_t result = eMetaOp_Fail;
    const Bytes stream = WriteObject(store, &result);
    ASSERT_EQ(result, eMetaOp_Succeed);

    EventStorage back;
    ASSERT_EQ(ReadObject(stream, back), eMetaOp_Succeed);
    ASSERT_NE(back.mCurrentPage, nullptr);
    EXPECT_EQ(back.mCurrentPage->mPageSize, 5120u);
    EXPECT_EQ(PageEvents(*back.mCurrentPage), EveryKindEvents());
    ASSERT_NE(back.mCurrentPage->GetEventHeap(), nullptr);
    EXPECT_EQ(back.mCurrentPage->GetEventHeap()->GetPageSize(), 5120);
}

TEST(EventStoragePageEvents, RecordIsMembersThenKeyBlockThenPayloadsAndLevels)
{
    const Bytes written = PageSection(TwoKeyEvent());
    const size_t members = PageMembersSize();
    ASSERT_GT(written.size(), members);

    ByteWriter block;
    block.U32(2).U32(0);                          // key count, reserved
    block.U64(Symbol("B").GetCRC()).U32(1).U8(1); // key, value count, kinds
    block.U64(Symbol("A").GetCRC()).U32(1).U8(0);
    block.U64(300).U8(2);                  // "B": integer payload, level
    block.U64(Symbol("x").GetCRC()).U8(1); // "A": Symbol payload, level
    ByteWriter expected;
    expected.Append(Bytes(written.begin(), written.begin() + static_cast<long>(members)));
    expected.U32(1);        // event count
    expected.U32(9).U32(2); // mEventID, mMaxSeverity
    expected.U32(static_cast<uint32_t>(block.mBytes.size() + 4)).Append(block.mBytes);
    EXPECT_EQ(written, expected.mBytes);

    // The hand-made bytes read as the page they describe.
    EventStoragePage page;
    ASSERT_EQ(ReadObject(MakeStream(expected.mBytes), page), eMetaOp_Succeed);
    EXPECT_EQ(PageEvents(page), TwoKeyEvent());
}

TEST(EventStoragePageEvents, BadCountsAndShortDataFailWithoutEvents)
{
    const Bytes valid = PageSection(TwoKeyEvent());
    const size_t count = PageMembersSize();
    const size_t record = count + 4;
    struct Case
    {
        const char* mpName;
        size_t mOffset;
        uint32_t mValue;
    };
    const Case cases[] = {
        {"event count far past the data", count, 0x7FFFFFFF},
        {"event count past the data", count, 2},
        {"key count far past the data", record + 12, 0x7FFFFFFF},
        {"key count one past the data", record + 12, 3},
        {"negative key count", record + 12, 0xFFFFFFFF},
        {"value count far past the data", record + 28, 0x7FFFFFFF},
        {"negative value count", record + 28, 0x80000000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mpName);
        Bytes bad = valid;
        std::memcpy(bad.data() + c.mOffset, &c.mValue, 4);
        EventStoragePage page;
        FillPage(page, TwoKeyEvent());
        EXPECT_NE(ReadObject(MakeStream(bad), page), eMetaOp_Succeed);
        EXPECT_EQ(page.GetEventCount(), 0);
        EXPECT_EQ(page.GetFirstEvent(), nullptr);
    }
    // Data that ends anywhere after the members, the count included, is refused.
    for (size_t size = count; size < valid.size(); ++size)
    {
        SCOPED_TRACE(size);
        EventStoragePage page;
        EXPECT_NE(ReadObject(MakeStream(Bytes(valid.begin(), valid.begin() + static_cast<long>(size))), page),
                  eMetaOp_Succeed);
        EXPECT_EQ(page.GetEventCount(), 0);
    }
}

TEST(EventStoragePageEvents, CopiesHoldEventsOfTheirOwn)
{
    EventStoragePage page(1024);
    page.mVersion = 3;
    FillPage(page, EveryKindEvents());

    EventStoragePage copied(page);
    EventStoragePage assigned;
    assigned = page;
    MetaClassDescription* type = GetMetaClassDescription<EventStoragePage>();
    ASSERT_NE(type->mpVTable->mpCopyConstruct, nullptr);
    alignas(EventStoragePage) unsigned char storage[sizeof(EventStoragePage)];
    type->mpVTable->mpCopyConstruct(storage, &page);
    auto* viaDescription = reinterpret_cast<EventStoragePage*>(storage);

    // Changing and then dropping the original touches none of the copies.
    page.GetFirstEvent()->mpFirstGroup->mpFirstValue->mLevel = 99;
    page.ClearEvents();
    EXPECT_EQ(page.GetEventCount(), 0);
    for (EventStoragePage* copy : {&copied, &assigned, viaDescription})
    {
        EXPECT_EQ(copy->mVersion, 3);
        EXPECT_EQ(copy->mPageSize, 1024u);
        EXPECT_EQ(PageEvents(*copy), EveryKindEvents());
    }
    type->mpVTable->mpDestroy(viaDescription);

    EventStoragePage moved(std::move(copied));
    EXPECT_EQ(PageEvents(moved), EveryKindEvents());
    EXPECT_EQ(copied.GetEventCount(), 0);
}

TEST(EventStoragePageEvents, EventHeapPagesHaveThePageSizeWithinBounds)
{
    struct Case
    {
        uint32_t mPageSize;
        int32_t mExpected;
    };
    const Case cases[] = {
        {5120, 5120},
        {EventStoragePage::kDefaultPageSize, static_cast<int32_t>(EventStoragePage::kDefaultPageSize)},
        // A size from a bad store file never asks for a huge memory page.
        {0x7FFFFFFF, static_cast<int32_t>(EventStoragePage::kDefaultPageSize)},
        {0, static_cast<int32_t>(EventStoragePage::kDefaultPageSize)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mPageSize);
        EventStoragePage page(c.mPageSize);
        FillPage(page, TwoKeyEvent());
        ASSERT_NE(page.GetEventHeap(), nullptr);
        EXPECT_EQ(page.GetEventHeap()->GetPageSize(), c.mExpected);
    }
}
