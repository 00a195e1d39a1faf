// Reading stream headers and nested streams.

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <new>

#include "core/diag/Diagnostics.h"
#include "core/text/Symbol.h"
#include "meta/MetaClassDescription.h"
#include "streams/ContainerStream.h"
#include "streams/DataStream.h"
#include "streams/DataStreamLegacyEncrypted.h"
#include "streams/MetaStream.h"
#include "streams/SerializedVersionInfo.h"

using namespace MetaStreamFormat;

namespace
{
// The category of the header reader's refusals.
constexpr const char kHeaderLog[] = "MetaStream";

// Sequential reads of a stream range that never pass its end. A header is many words of a few bytes
// each: the cursor reads the bytes that follow a word along with it, up to a small window, so that
// the next words come from memory instead of a read each. A read the window cannot serve (the range
// ends sooner than it claims, the source refuses) is made exactly as asked.
struct HeaderCursor
{
    HeaderCursor(DataStream* source, uint64_t start, uint64_t end) : mpSource(source), mPos(start), mEnd(end) {}

    DataStream* mpSource;
    uint64_t mPos;
    uint64_t mEnd;
    bool mReadAhead = true;
    uint64_t mAheadStart = 0;
    uint32_t mAheadSize = 0;
    uint8_t mAhead[256];

    // Later words come through another view of the same positions (the deciphering one): they are
    // read from it exactly as asked.
    void SwitchSource(DataStream* source)
    {
        mpSource = source;
        mReadAhead = false;
        mAheadSize = 0;
    }
    bool ReadExact(void* p, uint64_t n)
    {
        DataStreamOp op;
        op.mpBuffer = p;
        op.mSize = static_cast<uint32_t>(n);
        op.mOffset = mPos;
        return mpSource->Read(op) && op.mProcessed == n;
    }
    bool ReadAhead(void* p, uint64_t n)
    {
        if (!mReadAhead)
            return false;
        if (mPos < mAheadStart || mPos - mAheadStart + n > mAheadSize)
        {
            const uint64_t window = std::min<uint64_t>(sizeof(mAhead), mEnd - mPos);
            if (n > window)
                return false;
            DataStreamOp op;
            op.mpBuffer = mAhead;
            op.mSize = static_cast<uint32_t>(window);
            op.mOffset = mPos;
            mAheadSize = 0;
            if (!mpSource->Read(op) || op.mProcessed < n || op.mProcessed > window)
            {
                mReadAhead = false; // a source that will not serve the window is asked exactly from now on
                return false;
            }
            mAheadStart = mPos;
            mAheadSize = static_cast<uint32_t>(op.mProcessed);
        }
        std::memcpy(p, mAhead + (mPos - mAheadStart), n);
        return true;
    }
    bool Read(void* p, uint64_t n)
    {
        if (n > mEnd - mPos)
            return false;
        if (!ReadAhead(p, n) && !ReadExact(p, n))
            return false;
        mPos += n;
        return true;
    }
    bool U32(uint32_t& v) { return Read(&v, 4); }
    bool U64(uint64_t& v) { return Read(&v, 8); }
    bool Text(String& text)
    {
        uint32_t length = 0;
        if (!U32(length) || length > mEnd - mPos)
            return false;
        if (!text.resize(length))
            return false;
        return length == 0 || Read(text.data(), length);
    }
};

// How many times its stored size a compressed container can hold at most: raw deflate codes at
// best 258 bytes in 2 bits (1032 to 1); the Oodle stand-in (zstd) at best a 128 KiB block in
// 4 bytes. A section that claims more is corrupt, whatever its windows would give.
uint64_t MaxInflation(const Ptr<DataStream>& container)
{
    static const uint64_t kMaxInflation[] = {1032, 32768};
    const uint32_t type = GetContainerCompressionType(container);
    return type < sizeof(kMaxInflation) / sizeof(kMaxInflation[0]) ? kMaxInflation[type] : 1;
}

// Longest stored class name that is normalised and looked up (generous: real names stay far
// below it, nested container names included).
constexpr size_t kMaxStoredTypeName = 4096;

} // namespace

// Old headers spell class names as the compiler printed them: "class ", "struct ", "enum " and
// "std::" are dropped wherever they occur and spaces removed, in one pass. A word is dropped as
// soon as the text built so far ends with it, so one that the dropping of another brings together
// is dropped too.
String NormaliseStoredTypeName(const String& stored)
{
    static const char* const kDropped[] = {"class ", "struct ", "enum ", "std::"};
    String name;
    name.reserve(stored.length());
    for (size_t i = 0; i < stored.length(); ++i)
    {
        name.push_back(stored[i]);
        for (const char* word : kDropped)
        {
            const size_t length = std::strlen(word);
            if (name.length() >= length && std::memcmp(name.c_str() + name.length() - length, word, length) == 0)
            {
                name.erase(name.length() - length);
                break;
            }
        }
    }
    name.RemoveSpaces();
    return name;
}

namespace
{

MetaClassDescription* ResolveTypeName(const String& stored, uint64_t& crc)
{
    crc = Symbol(stored).GetCRC();
    if (MetaClassDescription* d = FindMetaClassDescription(crc))
        return d;
    // No described class has a name near this long: a longer stored name is unknown as it is.
    if (stored.length() > kMaxStoredTypeName)
    {
        EngineLog(LogLevel::Diagnostic, "MetaStream", "MetaStream: unknown class of %u characters\n",
                  static_cast<unsigned>(stored.length()));
        return nullptr;
    }
    String name = NormaliseStoredTypeName(stored);
    crc = Symbol(name).GetCRC();
    if (MetaClassDescription* d = FindMetaClassDescription(crc))
        return d;
    const String mapped = MapLegacyTypeName(name);
    crc = Symbol(mapped).GetCRC();
    if (MetaClassDescription* d = FindMetaClassDescription(crc))
        return d;
    EngineLog(LogLevel::Diagnostic, "MetaStream", "MetaStream: unknown class \"%s\"\n", stored.c_str());
    return nullptr;
}
} // namespace

int MetaStream::ReadHeader(SubStreamInfo& level, const Ptr<DataStream>& source, uint64_t start, uint64_t total,
                           uint64_t available, uint64_t* pShortfall)
{
    if (pShortfall)
        *pShortfall = 0;
    if (!source)
        return 0;
    if (available < 4)
        return RefuseData(kHeaderLog, "%" PRIu64 " bytes are too few for a header", available);
    if (available > total)
        available = total;
    HeaderCursor in{source.Get(), start, start + available};
    uint32_t magic = 0;
    if (!in.U32(magic))
        return RefuseData(kHeaderLog, "magic cannot be read");
    int32_t version = 0;
    bool extraWord = false;
    bool enciphered = false;
    switch (magic)
    {
    case kMagicNIBM: version = 1; break;
    case kMagicERTM: version = 3; break;
    case kMagicMOCM:
        version = 3;
        extraWord = true;
        break;
    case kMagic4VSM: version = 4; break;
    case kMagic5VSM: version = 5; break;
    case kMagic6VSM: version = 6; break;
    case kMagicSEBM:
        version = 1;
        enciphered = true;
        break;
    case kMagicLegacy2a:
    case kMagicLegacy2b:
    case kMagicLegacy2c:
        version = 2;
        enciphered = true;
        break;
    case kMagicLegacy3:
        version = 3;
        enciphered = true;
        break;
    case kMagicLegacy3Ext:
        version = 3;
        enciphered = true;
        extraWord = true;
        break;
    default: return RefuseData(kHeaderLog, "unknown magic 0x%08x", magic);
    }
    if (extraWord)
    {
        uint32_t ignored = 0;
        if (!in.U32(ignored))
            return RefuseData(kHeaderLog, "header ends before its first word");
    }
    Ptr<DataStream> deciphered;
    if (enciphered)
    {
        // The rest of the header and the default section are read through the deciphering view,
        // which keeps the positions of the stream it wraps.
        deciphered = new DataStreamLegacyEncrypted(source, source->GetAddress(), mpCipher,
                                                   static_cast<uint32_t>(version), static_cast<uint32_t>(in.mPos));
        if (!deciphered)
            return 0;
        in.SwitchSource(deciphered.Get());
    }
    uint32_t stored[eSection_Count] = {0, 0, 0, 0};
    if (version >= 4)
    {
        const int first = version == 4 ? eSection_Debug : eSection_Default;
        for (int i = first; i < eSection_Count; ++i)
        {
            if (!in.U32(stored[i]))
                return RefuseData(kHeaderLog, "header ends before the size of section %d", i);
        }
        const uint64_t async = stored[eSection_Async] & ~kCompressedBit;
        if (async > total)
            return RefuseData(kHeaderLog, "async section of %" PRIu64 " bytes exceeds the stream", async);
        uint64_t needed = total - async;
        if (stored[eSection_Async] & kCompressedBit)
            needed += 8 * (async / 4096);
        if (needed > available)
        {
            if (pShortfall)
                *pShortfall = needed - available;
            return 2;
        }
    }
    else if (total != available)
    {
        if (pShortfall)
            *pShortfall = total - available;
        return 2;
    }
    uint32_t count = 0;
    if (!in.U32(count))
        return RefuseData(kHeaderLog, "header ends before the class count");
    if (count > kMaxClasses)
        return RefuseData(kHeaderLog, "%u classes exceed the limit of %u", count, kMaxClasses);
    level.mVersionInfo.Truncate(0);
    bool allMatch = true;
    for (uint32_t i = 0; i < count; ++i)
    {
        MetaVersionInfo record;
        MetaClassDescription* type = nullptr;
        if (version <= 2)
        {
            String name;
            if (!in.Text(name))
                return RefuseData(kHeaderLog, "name of class %u cannot be read", i);
            type = ResolveTypeName(name, record.mTypeSymbolCrc);
        }
        else
        {
            if (!in.U64(record.mTypeSymbolCrc))
                return RefuseData(kHeaderLog, "type of class %u cannot be read", i);
            type = FindMetaClassDescription(record.mTypeSymbolCrc);
        }
        if (!in.U32(record.mVersionCrc))
            return RefuseData(kHeaderLog, "version of class %u cannot be read", i);
        if (!type || GetSerializedVersionInfo(type)->mVersionCrc != record.mVersionCrc)
            allMatch = false;
        if (!level.mVersionInfo.Push(record))
            return 0;
    }
    const uint64_t headerSize = in.mPos - start;
    uint64_t sizes[eSection_Count] = {headerSize, 0, 0, 0};
    bool compressed[eSection_Count] = {false, false, false, false};
    for (int i = eSection_Default; i < eSection_Count; ++i)
    {
        sizes[i] = stored[i] & ~kCompressedBit;
        compressed[i] = (stored[i] & kCompressedBit) != 0;
    }
    // Sizes are added in 64 bits: stored sizes that wrap around in 32 bits must not pass.
    if (version == 4)
    {
        if (headerSize + sizes[eSection_Debug] + sizes[eSection_Async] > total)
            return RefuseData(kHeaderLog, "debug and async sections exceed the stream");
        sizes[eSection_Default] = total - headerSize - sizes[eSection_Debug] - sizes[eSection_Async];
        if (sizes[eSection_Default] >= kMaxSectionSize)
            return RefuseData(kHeaderLog, "default section of %" PRIu64 " bytes is too large", sizes[eSection_Default]);
    }
    else if (version <= 3)
    {
        sizes[eSection_Default] = total - headerSize;
        if (sizes[eSection_Default] >= kMaxSectionSize)
            return RefuseData(kHeaderLog, "default section of %" PRIu64 " bytes is too large", sizes[eSection_Default]);
    }
    if (headerSize + sizes[eSection_Default] + sizes[eSection_Debug] + sizes[eSection_Async] > total)
        return RefuseData(kHeaderLog, "sections exceed the stream");
    level.mpDeciphered = deciphered;
    level.mHeaderVersion = version;
    level.mHeaderSize = headerSize;
    level.mStreamStart = start;
    level.mbVersionsMatch = allMatch;
    for (int i = 0; i < eSection_Count; ++i)
    {
        level.mSection[i].mStoredSize = sizes[i];
        level.mSection[i].mbCompressed = compressed[i];
    }
    return 1;
}

bool MetaStream::OpenSections(SubStreamInfo& level, const Ptr<DataStream>& source, uint64_t start, bool keepDebug,
                              const Ptr<DataStream>* pAsyncSource)
{
    SectionInfo& header = level.mSection[eSection_Header];
    header.mpStream = source;
    header.mSectionOffset = start;
    header.mSize = level.mHeaderSize;
    uint64_t offset = start + level.mHeaderSize;
    for (int i = eSection_Default; i < eSection_Count; ++i)
    {
        SectionInfo& s = level.mSection[i];
        const bool elsewhere = i == eSection_Async && pAsyncSource && *pAsyncSource;
        const Ptr<DataStream>& from = elsewhere ? *pAsyncSource : source;
        s.mSectionOffset = offset;
        s.mPos = 0;
        s.mBufferFill = 0;
        s.mBufferPos = 0;
        if (s.mbCompressed)
        {
            // A compressed section is a container stream over its stored bytes; its payload is
            // what the section holds.
            Ptr<DataStream> stored = from->CreateSubStream(offset, s.mStoredSize);
            uint64_t storedLength = 0;
            Ptr<DataStream> view = stored ? OpenContainerStream(stored, 0, &storedLength) : Ptr<DataStream>();
            const uint64_t payload = view ? view->GetSize() : 0;
            if (!view || payload >= kMaxSectionSize)
                return RefuseData(kHeaderLog, "compressed section %d cannot be opened", i);
            if (payload > s.mStoredSize * MaxInflation(view))
                return RefuseData(kHeaderLog, "compressed section %d claims more than it can hold", i);
            s.mpStream = view;
            s.mSectionOffset = 0;
            s.mSize = payload;
            offset += s.mStoredSize;
            continue;
        }
        s.mSize = s.mStoredSize;
        s.mpStream = s.mStoredSize ? (level.mpDeciphered && !elsewhere ? level.mpDeciphered : from) : Ptr<DataStream>();
        offset += s.mStoredSize;
    }
    if (!keepDebug)
    {
        SectionInfo& debug = level.mSection[eSection_Debug];
        debug.mpStream = nullptr;
        debug.mSize = 0;
    }
    return true;
}

bool MetaStream::BeginSubStream()
{
    if (mMode == eMetaStreamMode_Closed)
        return false;
    if (mMode == eMetaStreamMode_Write)
    {
        SubStreamInfo* level = PushLevel();
        if (!level)
            return false;
        level->mbCompress = false;
        return SwitchToSection(eSection_Default);
    }
    SectionInfo* outer = mpCurrent;
    SubStreamInfo* level = PushLevel();
    if (!level)
        return false;
    if (!outer || !outer->mpStream)
        return false;
    const uint64_t pos = LogicalPos(*outer);
    const uint64_t left = outer->mSize > pos ? outer->mSize - pos : 0;
    const uint64_t start = outer->mSectionOffset + pos;
    // A failed nested header leaves the enclosing position where it was once the level is ended.
    level->mStreamStart = start;
    level->mHeaderSize = 0;
    if (ReadHeader(*level, outer->mpStream, start, left, left, nullptr) != 1)
        return false;
    if (!OpenSections(*level, outer->mpStream, start, true))
        return false;
    level->mCurrentSection = eSection_Default;
    UpdateCurrent();
    return true;
}

void MetaStream::EndSubStream()
{
    if (mSubStreams.mSize < 2)
        return;
    SubStreamInfo* nested = mSubStreams[mSubStreams.mSize - 1];
    SubStreamInfo* outerLevel = mSubStreams[mSubStreams.mSize - 2];
    SectionInfo& outer = outerLevel->mSection[outerLevel->mCurrentSection];
    if (mMode == eMetaStreamMode_Write)
    {
        DCArray<uint8_t> header;
        const bool ok = FinishLevel(*nested, header);
        // Remove the nested level from the stack but keep its sections until they are copied.
        mSubStreams.RemoveLast();
        UpdateCurrent();
        if (!ok)
        {
            mbWriteFailed = true;
        }
        else
        {
            WriteRaw(header.mpStorage, static_cast<uint32_t>(header.mSize));
            uint8_t chunk[4096];
            for (int i = eSection_Default; i < eSection_Count; ++i)
            {
                SectionInfo& s = nested->mSection[i];
                for (uint64_t done = 0; s.mpStream && done < s.mStoredSize;)
                {
                    const uint64_t left = s.mStoredSize - done;
                    DataStreamOp op;
                    op.mpBuffer = chunk;
                    op.mSize = static_cast<uint32_t>(left < sizeof(chunk) ? left : sizeof(chunk));
                    op.mOffset = s.mSectionOffset + done;
                    if (!s.mpStream->Read(op) || op.mProcessed != op.mSize)
                    {
                        mbWriteFailed = true;
                        break;
                    }
                    WriteRaw(chunk, op.mProcessed);
                    done += op.mProcessed;
                }
            }
        }
        delete nested;
        return;
    }
    const uint64_t length = nested->mHeaderSize + nested->mSection[eSection_Default].mStoredSize +
                            nested->mSection[eSection_Debug].mStoredSize + nested->mSection[eSection_Async].mStoredSize;
    const uint64_t end = nested->mStreamStart + length;
    PopLevel();
    const uint64_t pos = end > outer.mSectionOffset ? end - outer.mSectionOffset : 0;
    outer.mPos = pos > outer.mSize ? outer.mSize : pos;
    outer.mBufferFill = 0;
    outer.mBufferPos = 0;
}
