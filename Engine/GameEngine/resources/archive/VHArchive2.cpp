#include "resources/archive/VHArchive2.h"
#include "resources/archive/ArchiveNameOrder.h"

#include "address/ResourceConcreteLocation.h"
#include "address/ResourceLocationInfo.h"
#include "containers/Set.h"
#include "core/text/String.h"
#include "core/thread/ScopedLock.h"
#include "streams/ContainerStream.h"
#include "streams/DataStream.h"
#include "streams/MemoryStreams.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

namespace
{

using VHArchiveFormat::kPageSize;

// The zero-terminated text at offset of a page of length bytes, cut at the page's end.
// The name at offset up to its zero or the end of the page; empty past the page.
std::string_view NameViewInPage(const char* page, uint32_t length, uint32_t offset)
{
    if (offset >= length)
        return {};
    const char* start = page + offset;
    const void* zero = std::memchr(start, 0, length - offset);
    return {start, size_t((zero != nullptr ? static_cast<const char*>(zero) : page + length) - start)};
}

String NameInPage(const char* page, uint32_t length, uint32_t offset)
{
    const std::string_view name = NameViewInPage(page, length, offset);
    return String(name.data(), name.size());
}

// Reads page `page` of the name stream into buffer; the bytes read, 0 on failure.
uint32_t ReadNamePage(const VHArchiveTable& table, uint32_t page, char* buffer)
{
    const uint32_t length = table.GetPageLength(page);
    if (length == 0)
        return 0;
    DataStreamOp op;
    op.mpBuffer = buffer;
    op.mSize = length;
    op.mOffset = uint64_t(page) * kPageSize;
    if (!table.GetNameStream()->Read(op) || op.mProcessed != length)
        return 0;
    return length;
}

} // namespace

VHArchive2::VHArchive2(const ResourceAddress& fileAddress)
    : mFileAddress(fileAddress), mLocationAddress(fileAddress.CreateContainerAddress(ResourceAddress::eScheme_VHArch))
{
}

VHArchive2::~VHArchive2() = default;

std::unique_ptr<VHArchive2> VHArchive2::Create(const Ptr<DataStream>& stream)
{
    std::unique_ptr<VHArchive2> reader(new (std::nothrow)
                                           VHArchive2(stream ? stream->GetAddress() : ResourceAddress()));
    if (!reader)
        return nullptr;
    if (stream && !ResourceConcreteLocationFindByAddress(*reader->mFileAddress.GetConcreteLocation()))
        reader->LoadArchiveTable(stream);
    return reader;
}

Ptr<DataStream> VHArchive2::ReopenFile() const
{
    Ptr<ResourceConcreteLocation> location = ResourceConcreteLocationFindByAddress(*mFileAddress.GetConcreteLocation());
    if (!location)
        return nullptr;
    return location->Open(mFileAddress.GetResourceName(), ResourceOpenMode::Read, ResourceDisposition::OpenExisting);
}

Ptr<VHArchiveTable> VHArchive2::AcquireTable(const Ptr<DataStream>& stream)
{
    mLock.Enter();
    ScopedLock guard(&mLock);
    if (!mpTable)
    {
        Ptr<DataStream> file = stream ? stream : ReopenFile();
        if (file)
        {
            mpTable = VHArchiveTable::Load(file, mLocationAddress);
            if (mpTable)
                mFormatVersion = mpTable->GetVersionIndex();
        }
    }
    return mpTable;
}

bool VHArchive2::LoadArchiveTable(const Ptr<DataStream>& stream)
{
    return AcquireTable(stream) != nullptr;
}

void VHArchive2::UnloadTable()
{
    // Without the file's location the table could never be loaded again: keep it.
    if (!ResourceConcreteLocationFindByAddress(*mFileAddress.GetConcreteLocation()))
        return;
    mLock.Enter();
    ScopedLock guard(&mLock);
    mpTable = nullptr;
}

bool VHArchive2::IsTableLoaded()
{
    mLock.Enter();
    ScopedLock guard(&mLock);
    return mpTable != nullptr;
}

uint64_t VHArchive2::GetTableBytes()
{
    mLock.Enter();
    ScopedLock guard(&mLock);
    return mpTable ? mpTable->GetTableBytes() : 0;
}

bool VHArchive2::FindArchiveEntry(const Symbol& name, ResourceEntry& entry)
{
    Ptr<VHArchiveTable> table = AcquireTable();
    const ResourceEntry* found = table ? table->Find(name.GetCRC()) : nullptr;
    if (found == nullptr)
        return false;
    entry = *found;
    return true;
}

bool VHArchive2::HasEntry(const Symbol& name)
{
    ResourceEntry entry;
    return FindArchiveEntry(name, entry);
}

Ptr<DataStream> VHArchive2::OpenEntry(const Symbol& name)
{
    Ptr<VHArchiveTable> table = AcquireTable();
    const ResourceEntry* entry = table ? table->Find(name.GetCRC()) : nullptr;
    if (entry == nullptr)
        return nullptr;
    const ResourceAddress address = mLocationAddress.CreateChild(name);
    if (entry->mSize == 0)
        return CreateMemoryStream(address, nullptr);
    DataStreamRange range;
    range.mAddress = address;
    range.mOffset = entry->mOffset;
    range.mSize = entry->mSize;
    return table->GetDataStream()->GetSubStream(range);
}

bool VHArchive2::GetEntryInfo(const Symbol& name, ResourceLocationInfo& info)
{
    ResourceEntry entry;
    if (!FindArchiveEntry(name, entry))
        return false;
    info.mSize = entry.mSize;
    info.mOffset = entry.mOffset;
    return true;
}

String VHArchive2::GetEntryName(const Symbol& name)
{
    Ptr<VHArchiveTable> table = AcquireTable();
    const ResourceEntry* entry = table ? table->Find(name.GetCRC()) : nullptr;
    if (entry == nullptr)
        return String();
    mLock.Enter();
    ScopedLock guard(&mLock);
    if (mBufferedPage != int32_t(entry->mNamePageIndex))
    {
        if (!mpPageBuffer)
            mpPageBuffer.reset(new (std::nothrow) char[kPageSize]);
        if (!mpPageBuffer)
            return String();
        mPageReads.fetch_add(1, std::memory_order_relaxed);
        mBufferedLength = ReadNamePage(*table, entry->mNamePageIndex, mpPageBuffer.get());
        mBufferedPage = mBufferedLength > 0 ? int32_t(entry->mNamePageIndex) : -1;
        if (mBufferedPage < 0)
            return String();
    }
    return NameInPage(mpPageBuffer.get(), mBufferedLength, entry->mNamePageOffset);
}

bool VHArchive2::GetNames(ResourceNameSet& out, const String* pattern)
{
    if (pattern != nullptr)
        return ListArchiveNames(&out, nullptr, pattern);
    // The entries are in CRC order, which is the set's order: each insert lands at the end.
    if (Ptr<VHArchiveTable> table = AcquireTable())
        for (const ResourceEntry& entry : *table)
            out.emplace_hint(out.end(), entry.mNameCRC);
    return true;
}

bool VHArchive2::ListArchiveNames(ResourceNameSet* symbols, ResourceFileNameSet* names, const String* pattern)
{
    Ptr<VHArchiveTable> table = AcquireTable();
    if (!table || !table->GetNameStream())
        return false;
    const uint32_t pageCount = table->GetPageCount();
    // The entries grouped by name page once (a counting sort), so each page is read once and
    // only its own entries are visited.
    std::vector<uint32_t> firstOfPage(size_t(pageCount) + 1, 0);
    std::vector<uint32_t> byPage(table->GetCount());
    for (const ResourceEntry& entry : *table)
        ++firstOfPage[entry.mNamePageIndex + 1];
    for (uint32_t p = 0; p < pageCount; ++p)
        firstOfPage[p + 1] += firstOfPage[p];
    {
        std::vector<uint32_t> next(firstOfPage.begin(), firstOfPage.end() - 1);
        uint32_t index = 0;
        for (const ResourceEntry& entry : *table)
            byPage[next[entry.mNamePageIndex]++] = index++;
    }
    std::unique_ptr<char[]> page(new (std::nothrow) char[kPageSize]);
    if (!page)
        return false;
    // Inserting names one by one in page order costs a tree search and cache misses per name; a
    // million of them took over a second. The matches are gathered first (their texts, each with
    // its zero, in one block), put in the sets' order once, and appended at the end of each set,
    // where an insert needs no search.
    std::vector<uint32_t> matched;
    std::vector<char> textBlock;
    std::vector<std::pair<size_t, size_t>> textSpans; // start in the block, length
    if (symbols != nullptr)
        matched.reserve(table->GetCount());
    if (names != nullptr)
        textSpans.reserve(table->GetCount());
    const ResourceEntry* entries = table->begin();
    for (uint32_t p = 0; p < pageCount; ++p)
    {
        if (firstOfPage[p] == firstOfPage[p + 1])
            continue;
        // A page that cannot be read gives no names.
        mPageReads.fetch_add(1, std::memory_order_relaxed);
        const uint32_t length = ReadNamePage(*table, p, page.get());
        if (length == 0)
            continue;
        for (uint32_t i = firstOfPage[p]; i < firstOfPage[p + 1]; ++i)
        {
            const ResourceEntry& entry = entries[byPage[i]];
            const std::string_view text = NameViewInPage(page.get(), length, entry.mNamePageOffset);
            const size_t start = textBlock.size();
            textBlock.insert(textBlock.end(), text.begin(), text.end());
            textBlock.push_back('\0');
            if (pattern != nullptr && !String::MatchesWildcard(pattern->c_str(), textBlock.data() + start))
            {
                textBlock.resize(start);
                continue;
            }
            if (symbols != nullptr)
                matched.push_back(byPage[i]);
            if (names != nullptr)
                textSpans.emplace_back(start, text.size());
            else
                textBlock.resize(start);
        }
    }
    // Entry indexes follow the CRC order of the table, which is the Symbol order.
    std::sort(matched.begin(), matched.end());
    for (uint32_t index : matched)
        symbols->emplace_hint(symbols->end(), entries[index].mNameCRC);
    if (names != nullptr)
    {
        std::vector<std::string_view> texts;
        texts.reserve(textSpans.size());
        for (const auto& [start, size] : textSpans)
            texts.emplace_back(textBlock.data() + start, size);
        for (uint32_t index : ArchiveNameOrder(texts))
            names->emplace_hint(names->end(), texts[index].data(), texts[index].size());
    }
    return true;
}

bool VHArchive2::StartCaching(int32_t mode)
{
    Ptr<VHArchiveTable> table = AcquireTable();
    return table && StartContainerDiskCaching(table->GetDataStream(), mode);
}

bool VHArchive2::ResumeCaching()
{
    Ptr<VHArchiveTable> table = AcquireTable();
    return table && ResumeContainerDiskCaching(table->GetDataStream());
}

void VHArchive2::StopCaching()
{
    mLock.Enter();
    Ptr<VHArchiveTable> table = mpTable;
    mLock.Leave();
    if (table)
        StopContainerDiskCaching(table->GetDataStream());
}

bool VHArchive2::IsCachingPending()
{
    mLock.Enter();
    Ptr<VHArchiveTable> table = mpTable;
    mLock.Leave();
    return table && IsContainerDiskCachingPending(table->GetDataStream());
}
