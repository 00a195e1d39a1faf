#include "network/syncfs/SyncFsManifest.h"

#include "address/ResourceConcreteLocation.h"
#include "network/syncfs/JsonEventParserCallbacks.h"
#include "resources/ResourceDirectory.h"
#include "streams/DataStream.h"
#include "streams/DataStreamOp.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace SyncFs
{

namespace
{

constexpr uint32_t kPieceBytes = 1024;
constexpr size_t kMd5TextLength = 32;

// Each pattern ends with eJsonEvent_PatternEnd; built once, on first use.
struct Patterns
{
    static constexpr int32_t kRootLength = 1;
    static constexpr int32_t kEntryLength = 4;

    JsonEvent root[kRootLength + 1];
    JsonEvent entry[kEntryLength + 1];

    Patterns()
        : root{JsonEvent(eJsonEvent_StartMap), JsonEvent(eJsonEvent_PatternEnd)},
          entry{JsonEvent(eJsonEvent_StartMap), JsonEvent(eJsonEvent_MapKey, "objects"),
                JsonEvent(eJsonEvent_StartArray), JsonEvent(eJsonEvent_StartMap), JsonEvent(eJsonEvent_PatternEnd)}
    {
    }
};

const Patterns& GetPatterns()
{
    static const Patterns patterns;
    return patterns;
}

template <size_t Size>
bool IsKeyEvent(const JsonEvent& event, const char (&key)[Size])
{
    return event.mType == eJsonEvent_MapKey && event.mText.length() == Size - 1 &&
           std::memcmp(event.mText.c_str(), key, Size - 1) == 0;
}

// yajl set up as the manifest reader of the engine wants it: comments allowed, UTF-8 checked (on
// by default), a document that ends early no error of yajl's (the path decides), and whatever
// follows a complete document ignored.
yajl_handle OpenParser(JsonEvent::Handler* handler)
{
    yajl_handle handle = yajl_alloc(&JsonEventParserCallbacks, nullptr, handler);
    if (handle == nullptr)
        return nullptr;
    yajl_config(handle, yajl_allow_comments, 1);
    yajl_config(handle, yajl_allow_partial_values, 1);
    yajl_config(handle, yajl_allow_trailing_garbage, 1);
    return handle;
}

// One piece through yajl; false on an error (its verbose text is fetched and dropped: nobody
// reports it).
bool FeedPiece(yajl_handle handle, const unsigned char* bytes, size_t size)
{
    const yajl_status status = yajl_parse(handle, bytes, size);
    if (status == yajl_status_ok)
        return true;
    if (unsigned char* text = yajl_get_error(handle, 1, bytes, size))
        yajl_free_error(handle, text);
    return false;
}

bool FinishParse(yajl_handle handle)
{
    const yajl_status status = yajl_complete_parse(handle);
    if (status == yajl_status_ok)
        return true;
    if (unsigned char* text = yajl_get_error(handle, 1, nullptr, 0))
        yajl_free_error(handle, text);
    return false;
}

} // namespace

bool IsMd5Text(const String& text)
{
    if (text.length() != kMd5TextLength)
        return false;
    const char* digits = text.c_str();
    for (size_t i = 0; i < kMd5TextLength; ++i)
    {
        const char c = digits[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

bool IsFileSystemFileName(const String& name)
{
    return ResourceDirectory::IsPlainFileName(name);
}

// --- Manifest --------------------------------------------------------------------------------------

Manifest::Manifest(const Manifest& other)
{
    *this = other;
}

Manifest::~Manifest()
{
    Clear();
}

Manifest& Manifest::operator=(const Manifest& other)
{
    if (this == &other)
        return *this;
    Clear();
    mbValid = other.mbValid;
    mFsk = other.mFsk;
    mETag = other.mETag;
    for (const FileInfo* entry : other.mFiles)
    {
        FileInfo* copy = new (std::nothrow) FileInfo(*entry);
        if (copy == nullptr)
        {
            mbValid = false; // an incomplete copy must not pass for the manifest
            break;
        }
        AddFile(copy);
    }
    return *this;
}

void Manifest::Clear()
{
    for (FileInfo* entry : mFiles)
        delete entry;
    mFiles.clear();
    mFilesByMd5.clear();
    mbValid = false;
    mTotalSize = 0;
}

void Manifest::AddFile(FileInfo* entry)
{
    mFiles.push_back(entry);
    mTotalSize = static_cast<int32_t>(static_cast<uint32_t>(mTotalSize) + static_cast<uint32_t>(entry->mContentLength));
    // The key is copied only when the text is new to the index.
    auto [indexed, inserted] = mFilesByMd5.try_emplace(entry->mMd5, entry);
    entry->mpNextSameMd5 = inserted ? nullptr : indexed->second;
    indexed->second = entry;
}

bool Manifest::operator==(const Manifest& other) const
{
    if (!mbValid || !other.mbValid)
        return mbValid == other.mbValid;
    if (mFiles.size() != other.mFiles.size())
        return false;
    auto theirs = other.mFiles.begin();
    for (const FileInfo* mine : mFiles)
    {
        const FileInfo* their = *theirs++;
        if (mine->mName != their->mName || mine->mMd5 != their->mMd5 || mine->mContentLength != their->mContentLength ||
            mine->mUrl != their->mUrl)
            return false;
    }
    return true;
}

FileInfo* Manifest::FindByMd5(const String& md5) const
{
    auto found = mFilesByMd5.find(md5);
    return found != mFilesByMd5.end() ? found->second : nullptr;
}

bool Manifest::HasMd5(const String& md5) const
{
    return mFilesByMd5.find(md5) != mFilesByMd5.end();
}

bool Manifest::HasAcceptableEntries() const
{
    for (const FileInfo* entry : mFiles)
        if (!IsFileSystemFileName(entry->mName) || !IsMd5Text(entry->mMd5))
            return false;
    return true;
}

bool Manifest::ParseStream(const Ptr<DataStream>& stream)
{
    Clear();
    ManifestParser parser(this);
    mbValid = parser.Parse(stream) && HasAcceptableEntries();
    return mbValid;
}

bool Manifest::ParseResource(Ptr<ResourceConcreteLocation> location, const Symbol& name)
{
    Ptr<DataStream> stream =
        location ? location->Open(name, ResourceOpenMode::Read, ResourceDisposition::OpenExisting) : Ptr<DataStream>();
    location = nullptr;
    if (stream)
        ParseStream(stream);
    return mbValid;
}

// --- ManifestParser --------------------------------------------------------------------------------

ManifestParser::~ManifestParser()
{
    delete mpPendingFile; // an entry that was opened and never closed is not added
}

bool ManifestParser::Parse(const Ptr<DataStream>& stream)
{
    yajl_handle handle = OpenParser(this);
    if (handle == nullptr)
        return false;
    bool result = true;
    unsigned char piece[kPieceBytes];
    uint64_t offset = 0;
    for (;;)
    {
        DataStreamOp op;
        op.mpBuffer = piece;
        op.mSize = kPieceBytes;
        op.mOffset = offset;
        if (!stream || !stream->Read(op) || op.mProcessed == 0)
        {
            result = FinishParse(handle) && result;
            break;
        }
        offset += op.mProcessed;
        result = FeedPiece(handle, piece, op.mProcessed) && result;
    }
    yajl_free(handle);
    return result && mStack.GetSize() == 0;
}

bool ManifestParser::ParsePieces(const char* bytes, size_t size, const size_t* cuts, size_t cutCount)
{
    yajl_handle handle = OpenParser(this);
    if (handle == nullptr)
        return false;
    bool result = true;
    size_t from = 0;
    const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i <= cutCount; ++i)
    {
        const size_t to = i < cutCount && cuts[i] >= from && cuts[i] <= size ? cuts[i] : size;
        if (to > from)
            result = FeedPiece(handle, data + from, to - from) && result;
        from = to;
    }
    result = FinishParse(handle) && result;
    yajl_free(handle);
    return result && mStack.GetSize() == 0;
}

int32_t ManifestParser::MatchPath(const JsonEvent* pattern) const
{
    // One walk: a stack shorter than the pattern runs out before the end marker.
    const int32_t depth = mStack.GetSize();
    int32_t i = 0;
    for (; pattern[i].mType != eJsonEvent_PatternEnd; ++i)
        if (i >= depth || mStack[i] != pattern[i])
            return -1;
    return i;
}

void ManifestParser::OnEvent(JsonEvent& event)
{
    const int32_t type = event.mType;
    if (type == eJsonEvent_StartMap || type == eJsonEvent_MapKey || type == eJsonEvent_StartArray)
    {
        // The path keeps the event; what the patterns' callbacks read of it is its type.
        const int32_t index = mStack.GetSize();
        if (JsonEvent* kept = mStack.AddDefault())
        {
            kept->mType = type;
            kept->mText = std::move(event.mText);
            kept->mValue = event.mValue;
            mChangedFrom = std::min(mChangedFrom, index);
        }
    }

    // A pattern's answer depends on the path's first elements only (as many as it has): it is
    // worked out again only when one of those changed since the last event.
    const Patterns& patterns = GetPatterns();
    if (mChangedFrom < Patterns::kRootLength)
        mRootMatch = MatchPath(patterns.root);
    if (mChangedFrom < Patterns::kEntryLength)
        mEntryMatch = MatchPath(patterns.entry);
    mChangedFrom = INT32_MAX;
    if (mRootMatch != -1)
        OnRootEvent(event, mRootMatch);
    if (mEntryMatch != -1)
        OnObjectEvent(event, mEntryMatch);

    if ((type == eJsonEvent_EndMap || type == eJsonEvent_EndArray) && mStack.GetSize() > 0)
        PopPath();
    const bool completesValue = type == eJsonEvent_Null || type == eJsonEvent_Boolean || type == eJsonEvent_Integer ||
                                type == eJsonEvent_Double || type == eJsonEvent_String || type == eJsonEvent_EndMap ||
                                type == eJsonEvent_EndArray;
    if (completesValue && mStack.GetSize() > 0 && mStack[mStack.GetSize() - 1].mType == eJsonEvent_MapKey)
        PopPath();
}

void ManifestParser::PopPath()
{
    mChangedFrom = std::min(mChangedFrom, mStack.GetSize() - 1);
    mStack.RemoveLast();
}

void ManifestParser::OnRootEvent(JsonEvent& event, int32_t length)
{
    if (event.mType == eJsonEvent_String && mStack.GetSize() == length + 1 &&
        IsKeyEvent(mStack[mStack.GetSize() - 1], "fsk"))
        mpManifest->mFsk = std::move(event.mText);
}

void ManifestParser::OnObjectEvent(JsonEvent& event, int32_t length)
{
    const int32_t depth = mStack.GetSize();
    if (depth == length)
    {
        if (event.mType == eJsonEvent_StartMap)
        {
            delete mpPendingFile;
            mpPendingFile = new (std::nothrow) FileInfo;
        }
        else if (event.mType == eJsonEvent_EndMap && mpPendingFile != nullptr)
        {
            mpManifest->AddFile(mpPendingFile);
            mpPendingFile = nullptr;
        }
        return;
    }
    if (depth != length + 1 || mpPendingFile == nullptr)
        return;
    const JsonEvent& key = mStack[depth - 1];
    if (key.mType != eJsonEvent_MapKey)
        return;
    if (event.mType == eJsonEvent_String)
    {
        if (IsKeyEvent(key, "name"))
            mpPendingFile->mName = std::move(event.mText);
        else if (IsKeyEvent(key, "md5"))
            mpPendingFile->mMd5 = std::move(event.mText);
        else if (IsKeyEvent(key, "url"))
            mpPendingFile->mUrl = std::move(event.mText);
    }
    else if (event.mType == eJsonEvent_Integer && IsKeyEvent(key, "content-length"))
    {
        mpPendingFile->mContentLength = static_cast<int64_t>(event.mValue.mInteger);
    }
}

} // namespace SyncFs
