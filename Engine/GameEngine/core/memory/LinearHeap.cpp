#include "core/memory/LinearHeap.h"

#include "core/Assert.h"

#include <climits>

namespace
{

constexpr size_t kPageAlignment = 32;

} // namespace

LinearHeap::LinearHeap(int32_t pageSize, HeapID heap, AllocationCategory category)
    : mPageSize(pageSize), mHeap(heap), mCategory(category)
{
}

LinearHeap::~LinearHeap()
{
    FreeAllPages();
}

LinearHeap::Page* LinearHeap::AllocatePage(int32_t request)
{
    const int32_t capacity = request > mPageSize ? request : mPageSize;
    if (capacity <= 0)
        return nullptr;
    void* memory = MainHeapAlloc(static_cast<size_t>(capacity) + kPageHeaderSize, AllocParams{mHeap, kPageAlignment});
    if (memory == nullptr)
        return nullptr;
    Page* page = static_cast<Page*>(memory);
    page->capacity = capacity;
    page->index = mPageCount;
    page->next = nullptr;
    ++mPageCount;
    mTotalBytes += capacity;
    return page;
}

void* LinearHeap::AllocSlow(int32_t size, uint32_t alignment)
{
    if (size < 0)
        return nullptr;
    if (alignment == 0)
        alignment = 1;
    // Room for the worst-case alignment padding, so that a fresh page always fits the request.
    const int64_t worstCase = static_cast<int64_t>(size) + (alignment > kPageAlignment ? alignment - 1 : 0);
    if (worstCase > INT32_MAX - kPageHeaderSize)
        return nullptr;
    const int32_t request = static_cast<int32_t>(worstCase);

    Page* page = mCurrentPage;
    int32_t offset = mOffset;
    if (page == nullptr)
    {
        page = AllocatePage(request);
        if (page == nullptr)
            return nullptr;
        mFirstPage = page;
        mCurrentPage = page;
        mOffset = 0;
        offset = 0;
    }
    for (;;)
    {
        // Aligned in absolute terms: the data area is only 32-byte aligned, so larger alignments are
        // measured from the address, not from the page start.
        const uintptr_t data = reinterpret_cast<uintptr_t>(page->Data());
        const uintptr_t address =
            (data + static_cast<uintptr_t>(offset) + alignment - 1) & ~(static_cast<uintptr_t>(alignment) - 1);
        const int64_t aligned = static_cast<int64_t>(address - data);
        if (aligned + size <= page->capacity)
        {
            mOffset = static_cast<int32_t>(aligned + size);
            mCurrentPage = page;
            return page->Data() + aligned;
        }
        if (page->next == nullptr)
        {
            Page* fresh = AllocatePage(request);
            if (fresh == nullptr)
                return nullptr; // nothing changes: the heap stays where it was
            ENGINE_ASSERT(fresh->capacity >= request);
            page->next = fresh;
        }
        page = page->next;
        offset = 0;
    }
}

void LinearHeap::Reset()
{
    ObjWrapperBase* record = mObjects;
    while (record != nullptr)
    {
        ObjWrapperBase* next = record->mNext;
        record->~ObjWrapperBase();
        record = next;
    }
    mObjects = nullptr;
    mObjectCount = 0;
    mCurrentPage = mFirstPage;
    mOffset = 0;
}

int32_t LinearHeap::GetBytesLeftInPage() const
{
    if (mCurrentPage == nullptr)
        return mPageSize;
    return mCurrentPage->capacity - mOffset;
}

void LinearHeap::PopPage()
{
    Page* page = mFirstPage;
    if (page == nullptr)
        return;
    if (mCurrentPage == page)
    {
        // The current page goes: continue at the start of the next one.
        mCurrentPage = page->next;
        mOffset = 0;
    }
    mFirstPage = page->next;
    mTotalBytes -= page->capacity;
    MainHeapFree(page);
    --mPageCount;
    if (mPageCount == 0)
    {
        mFirstPage = nullptr;
        mCurrentPage = nullptr;
        mOffset = 0;
        mTotalBytes = 0;
    }
}

void LinearHeap::FreeAllPages()
{
    Reset();
    Page* page = mFirstPage;
    while (page != nullptr)
    {
        Page* next = page->next;
        MainHeapFree(page);
        page = next;
    }
    mFirstPage = nullptr;
    mCurrentPage = nullptr;
    mOffset = 0;
    mPageCount = 0;
    mTotalBytes = 0;
}
