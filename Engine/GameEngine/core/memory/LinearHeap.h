#pragma once

#include "core/memory/MainHeap.h"
#include "core/memory/VHAllocator.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

// Hands out blocks from a chain of large pages by bumping an offset; Reset runs the destructors of
// the objects placed with New and rewinds to the first page, keeping the pages, so a heap that has
// grown to its working size stops touching the general heap. Used by one thread at a time.
// When the general heap cannot supply a page, Alloc and New give null.
class LinearHeap final : public VHAllocator
{
public:
    // The record placed immediately before each object made with New; destroying it destroys the object.
    class ObjWrapperBase
    {
    public:
        virtual ~ObjWrapperBase() = default;
        ObjWrapperBase* mNext = nullptr;
    };

    template <typename T>
    class ObjWrapper : public ObjWrapperBase
    {
    public:
        ~ObjWrapper() override { GetObject()->~T(); }
        // The object starts right after the record.
        T* GetObject() { return reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(this) + sizeof(ObjWrapper)); }
    };

    struct Page
    {
        int32_t capacity; // bytes of the data area
        int32_t index;    // the page count when the page was made
        Page* next;
        unsigned char unused[16];
        unsigned char* Data() { return reinterpret_cast<unsigned char*>(this) + kPageHeaderSize; }
    };
    static constexpr int32_t kPageHeaderSize = 32;

    LinearHeap(int32_t pageSize, HeapID heap, AllocationCategory category);
    ~LinearHeap() override;
    LinearHeap(const LinearHeap&) = delete;
    LinearHeap& operator=(const LinearHeap&) = delete;

    // Every alignment is absolute (pages are 32-byte aligned; larger alignments pad inside the page).
    // A block that fits the current page is cut here, inline: frame building allocates thousands of
    // small records a frame, and the class being final lets callers holding a LinearHeap skip the
    // virtual call. Everything else (first page, next page, bad sizes) goes to AllocSlow.
    void* Alloc(int32_t size, uint32_t alignment) override
    {
        Page* page = mCurrentPage;
        if (page != nullptr && size >= 0 && size <= kMaxInlineSize && alignment - 1u < kMaxInlineAlignment)
        {
            const uintptr_t data = reinterpret_cast<uintptr_t>(page->Data());
            const uintptr_t mask = static_cast<uintptr_t>(alignment) - 1;
            const uintptr_t aligned = ((data + static_cast<uintptr_t>(mOffset) + mask) & ~mask) - data;
            if (aligned + static_cast<uintptr_t>(size) <= static_cast<uintptr_t>(page->capacity))
            {
                mOffset = static_cast<int32_t>(aligned) + size;
                return page->Data() + aligned;
            }
        }
        return AllocSlow(size, alignment);
    }
    // Memory goes back only by Reset.
    void Free(void*) override {}

    // A new T (constructed from args) placed on the heap and destroyed by Reset; null when no memory.
    template <typename T, typename... Args>
    T* New(uint32_t alignment, Args&&... args)
    {
        static_assert(sizeof(ObjWrapper<T>) == kWrapperSize, "the record is two pointers");
        // The record sits immediately before the object, so the block starts with enough padding to
        // put the object on its alignment.
        size_t objectAlignment = alignof(T) > alignment ? alignof(T) : alignment;
        if (objectAlignment < alignof(ObjWrapper<T>))
            objectAlignment = alignof(ObjWrapper<T>);
        const size_t objectOffset = (kWrapperSize + objectAlignment - 1) / objectAlignment * objectAlignment;
        unsigned char* block = static_cast<unsigned char*>(
            Alloc(static_cast<int32_t>(objectOffset + sizeof(T)), static_cast<uint32_t>(objectAlignment)));
        if (block == nullptr)
            return nullptr;
        ObjWrapper<T>* record = ::new (block + objectOffset - kWrapperSize) ObjWrapper<T>;
        T* object = ::new (static_cast<void*>(block + objectOffset)) T(std::forward<Args>(args)...);
        record->mNext = mObjects;
        mObjects = record;
        ++mObjectCount;
        return object;
    }

    // Destroys every object placed with New (newest first) and rewinds to the start of the first page.
    void Reset();
    // Makes and counts a page of max(page size, request) bytes; the caller links it. Null when the
    // general heap has no memory.
    Page* AllocatePage(int32_t request);
    // Capacity minus offset of the current page; the page size when there is none.
    int32_t GetBytesLeftInPage() const;
    // Frees the oldest page.
    void PopPage();
    // Whether the block lies in the oldest page (the one PopPage frees).
    bool IsInOldestPage(const void* block) const
    {
        if (mFirstPage == nullptr)
            return false;
        const unsigned char* data = mFirstPage->Data();
        const auto* p = static_cast<const unsigned char*>(block);
        return p >= data && p < data + mFirstPage->capacity;
    }
    // Reset, then free every page.
    void FreeAllPages();

    int32_t GetPageCount() const { return mPageCount; }
    int32_t GetTotalBytes() const { return mTotalBytes; }
    int32_t GetObjectCount() const { return mObjectCount; }
    int32_t GetPageSize() const { return mPageSize; }
    HeapID GetHeapID() const { return mHeap; }
    AllocationCategory GetCategory() const { return mCategory; }

private:
    static constexpr size_t kWrapperSize = 2 * sizeof(void*);
    // Requests above this (and alignments above the page's) always take the general path, whose
    // size checks the inline one then needs not repeat.
    static constexpr int32_t kMaxInlineSize = 0x10000000;
    static constexpr uint32_t kMaxInlineAlignment = 32;

    void* AllocSlow(int32_t size, uint32_t alignment);

    ObjWrapperBase* mObjects = nullptr;
    int32_t mObjectCount = 0;
    Page* mFirstPage = nullptr;
    Page* mCurrentPage = nullptr;
    int32_t mOffset = 0;
    int32_t mPageCount = 0;
    int32_t mTotalBytes = 0;
    int32_t mPageSize;
    HeapID mHeap;
    AllocationCategory mCategory;
};
static_assert(sizeof(LinearHeap::Page) == LinearHeap::kPageHeaderSize, "page header is 32 bytes");
