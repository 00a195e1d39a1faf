// Stored forms of the event log store and its pages as the engine's meta stream writer makes them,
// read back; a current page is made on read with the store's page size.

#include <gtest/gtest.h>

#include "resources/ResourcesStartUp.h"
#include "resources/eventstorage/EventStorage.h"
#include "support/MetaStreamTestSupport.h"

namespace
{
void FillSampleEventStore(EventStorage& store, int32_t pageSize, bool withPage)
{
    store.mVersion = 3;
    store.mSessionID = 0x1122334455667788ull;
    store.mName = "log.estore";
    store.mLastEventID = 77;
    store.mEventStoragePageSize = pageSize;
    store.mPages.Push(
        EventStorage::PageEntry{Handle<EventStoragePage>::HandleFromName(Symbol("log_Page40.epage")), 40});
    store.mPages.Push(
        EventStorage::PageEntry{Handle<EventStoragePage>::HandleFromName(Symbol("log_Page77.epage")), 77});
    if (withPage)
    {
        EventStoragePage& page = store.EnsureCurrentPage();
        page.mVersion = 2;
        page.mSessionID = store.mSessionID;
        page.mFlushedNameOnDisk = "log_Page78.epage";
    }
}
} // namespace

TEST(EventStorageStoredForm, StoreReadsBackWithItsEntriesAndCurrentPage)
{
    struct Case
    {
        const char* mpName;
        int32_t mStorePageSize;
        bool mWithPage;
        uint32_t mExpectedPageSize;
    };
    const Case cases[] = {
        {"page with the default size", 0, true, EventStoragePage::kDefaultPageSize},
        {"page with the store's size", 1024, true, 1024},
        {"no current page", 512, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mpName);
        EventStorage store;
        FillSampleEventStore(store, c.mStorePageSize, c.mWithPage);
        int32_t result = eMetaOp_Fail;
        const Bytes stream = WriteObject(store, &result);
        ASSERT_EQ(result, eMetaOp_Succeed);

        EventStorage back;
        ASSERT_EQ(ReadObject(stream, back), eMetaOp_Succeed);
        EXPECT_EQ(back.mVersion, store.mVersion);
        EXPECT_EQ(back.mSessionID, store.mSessionID);
        EXPECT_EQ(back.mName, store.mName);
        EXPECT_EQ(back.mLastEventID, store.mLastEventID);
        EXPECT_EQ(back.mEventStoragePageSize, c.mStorePageSize);
        ASSERT_EQ(back.mPages.GetSize(), 2);
        for (int32_t i = 0; i < 2; ++i)
        {
            EXPECT_EQ(back.mPages[i].mMaxEventID, store.mPages[i].mMaxEventID);
            EXPECT_EQ(back.mPages[i].mhPage.GetObjectName(), store.mPages[i].mhPage.GetObjectName());
        }
        ASSERT_EQ(back.mCurrentPage != nullptr, c.mWithPage);
        if (!c.mWithPage)
            continue;
        EXPECT_EQ(back.mCurrentPage->mVersion, 2);
        EXPECT_EQ(back.mCurrentPage->mSessionID, store.mSessionID);
        EXPECT_EQ(back.mCurrentPage->mFlushedNameOnDisk, store.mCurrentPage->mFlushedNameOnDisk);
        EXPECT_EQ(back.mCurrentPage->mPageSize, c.mExpectedPageSize);
    }
}

// The store's default section by hand, with a page list long enough to pass through the writer's
// buffers many times: the members, the list as a block (count, then per entry the name's block and
// the number), the name as a block, then the current page's flag and body. Every entry name leaves
// a zero text length in the debug section.
TEST(EventStorageStoredForm, StoreBytesAreTheHandBuiltLayout)
{
    // Entry names are handle records: the table must be up (a test before may have shut it down).
    ASSERT_TRUE(StartUpToResources());
    for (const bool withPage : {false, true})
    {
        SCOPED_TRACE(withPage ? "with its current page" : "without a current page");
        EventStorage store;
        store.mVersion = 3;
        store.mSessionID = 0x1122334455667788ull;
        store.mName = "long.estore";
        store.mLastEventID = 6400;
        store.mEventStoragePageSize = 5120;
        const uint32_t entries = 100;
        for (uint32_t i = 1; i <= entries; ++i)
        {
            const String page = EventStorage::PageFileName(store.mName, 64 * i);
            store.mPages.Push(EventStorage::PageEntry{Handle<EventStoragePage>::HandleFromName(Symbol(page)), 64 * i});
        }
        if (withPage)
        {
            EventStoragePage& page = store.EnsureCurrentPage();
            page.mVersion = 2;
            page.mSessionID = 99;
            page.mFlushedNameOnDisk = "p";
        }
        ASSERT_EQ(store.mPages[0].mhPage.GetObjectName(), Symbol(EventStorage::PageFileName(store.mName, 64)));
        int32_t result = eMetaOp_Fail;
        const Bytes stream = WriteObject(store, &result);
        ASSERT_EQ(result, eMetaOp_Succeed);

        ByteWriter expected;
        expected.U32(3).U64(0x1122334455667788ull).U32(4 + 4 + 16 * entries).U32(entries);
        for (uint32_t i = 1; i <= entries; ++i)
            expected.U32(12).U64(Symbol(EventStorage::PageFileName(store.mName, 64 * i)).GetCRC()).U32(64 * i);
        expected.U32(4 + 4 + 11).Text("long.estore").U32(6400).U32(5120);
        if (withPage)
            expected.U8('1').U32(2).U64(99).U32(4 + 4 + 1).Text("p").U32(0);
        else
            expected.U8('0');
        EXPECT_EQ(DefaultSection(stream), expected.mBytes);
        const uint32_t debugSize = ReadU32(stream, 8);
        ASSERT_EQ(debugSize, 4 * entries);
        EXPECT_EQ(Bytes(stream.end() - static_cast<long>(debugSize), stream.end()), Bytes(debugSize, 0));
    }
}

TEST(EventStorageStoredForm, PageIsItsMembersThenAnEventCount)
{
    EventStoragePage page;
    page.mVersion = 4;
    page.mSessionID = 9;
    page.mFlushedNameOnDisk = "a";
    int32_t result = eMetaOp_Fail;
    const Bytes stream = WriteObject(page, &result);
    ASSERT_EQ(result, eMetaOp_Succeed);
    const Bytes section = DefaultSection(stream);
    ASSERT_GE(section.size(), 4u);
    // The event count closes the page.
    EXPECT_EQ(ReadU32(section, section.size() - 4), 0u);

    EventStoragePage back;
    ASSERT_EQ(ReadObject(stream, back), eMetaOp_Succeed);
    EXPECT_EQ(back.mVersion, 4);
    EXPECT_EQ(back.mSessionID, 9u);
    EXPECT_EQ(back.mFlushedNameOnDisk, page.mFlushedNameOnDisk);

    // The same section rebuilt by hand reads; once it claims an event that the data does not hold
    // it is refused.
    EventStoragePage rebuilt;
    EXPECT_EQ(ReadObject(MakeStream(section), rebuilt), eMetaOp_Succeed);
    Bytes claiming = section;
    claiming[claiming.size() - 4] = 1;
    EventStoragePage refused;
    EXPECT_NE(ReadObject(MakeStream(claiming), refused), eMetaOp_Succeed);
}

TEST(EventStorageStoredForm, DescriptionsNameTheirExtensionsAndAnswers)
{
    EXPECT_STREQ(GetMetaClassDescription<EventStorage>()->mpExt, "estore");
    EXPECT_STREQ(GetMetaClassDescription<EventStoragePage>()->mpExt, "epage");
    int32_t answer = 0;
    EventStoragePage page;
    EXPECT_EQ(PerformMetaOperation(&page, GetMetaClassDescription<EventStoragePage>(), nullptr,
                                   kEventStoragePageAnswersOneOperation, nullptr, &answer),
              eMetaOp_Succeed);
    EXPECT_EQ(answer, 1);

    EventStorage store;
    String name("renamed.estore");
    EXPECT_EQ(PerformMetaOperation(&store, GetMetaClassDescription<EventStorage>(), nullptr, eMetaOpId_SetObjectName,
                                   nullptr, &name),
              eMetaOp_Succeed);
    EXPECT_EQ(store.mName, name);
}
