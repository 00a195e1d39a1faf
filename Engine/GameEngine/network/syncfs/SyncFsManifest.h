#pragma once

// The manifest of a synchronised file system: the files it must hold, each with its download
// address, the MD5 text of its content and its length, as the web service delivers it in JSON:
//   { "fsk": "...", "objects": [ { "name": ..., "url": ..., "md5": ..., "content-length": ... } ] }
// Everything else, at any depth, is ignored. The parser streams the JSON through yajl in 1024-byte
// pieces (comments allowed, UTF-8 checked); a document that is empty, or whose root is no object,
// is a valid manifest without entries, and one cut off inside an object or array is invalid
// whatever yajl said, because the parser's path is not empty at the end.
//
// An entry names a file of the file system's folder and, by its MD5 text, a file of the shared
// temporary folder, so a manifest is only valid when every entry's name is one plain path component
// and every MD5 text is 32 lower-case hexadecimal digits. Nothing is read from a manifest refused
// on that ground either.
//
// A manifest has no lock: one thread uses it at a time.

#include "containers/DCArray.h"
#include "containers/List.h"
#include "containers/Map.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "network/syncfs/JsonEvent.h"

#include <cstdint>

class DataStream;
class ResourceConcreteLocation;

namespace SyncFs
{

struct FileInfo
{
    FileInfo() = default;
    // Copies the four texts and numbers and the chain pointer, which AddFile sets anew.
    FileInfo(const FileInfo&) = default;
    FileInfo& operator=(const FileInfo&) = default;

    String mName;
    String mUrl;
    String mMd5;
    int64_t mContentLength = 0;
    FileInfo* mpNextSameMd5 = nullptr; // the entry added before this one with the same MD5 text
};

class Manifest
{
public:
    Manifest() = default;
    Manifest(const Manifest& other);
    ~Manifest();
    // A deep copy; the copy's index and total are rebuilt from the copied entries.
    Manifest& operator=(const Manifest& other);

    // Deletes every entry; invalid, total 0. The "fsk" text and the entity tag stay.
    void Clear();
    // Takes ownership of the entry, appends it and indexes it by its MD5 text (the newest entry
    // of a text is the indexed one; it chains to the one indexed before).
    void AddFile(FileInfo* entry);

    // When either is invalid: whether both validity flags are equal. Otherwise the same entries
    // (name, MD5 text, length, address) in the same order; "fsk", entity tag and total take no part.
    bool operator==(const Manifest& other) const;
    bool operator!=(const Manifest& other) const { return !(*this == other); }

    FileInfo* FindByMd5(const String& md5) const;
    bool HasMd5(const String& md5) const;

    // Clears, then parses the stream from offset 0. The validity, which is also answered.
    bool ParseStream(const Ptr<DataStream>& stream);
    // Parses the named resource of the location; a resource that cannot be opened changes
    // nothing. Answers the validity.
    bool ParseResource(Ptr<ResourceConcreteLocation> location, const Symbol& name);

    // Every entry names a file by one plain path component and a content by 32 lower-case
    // hexadecimal digits.
    bool HasAcceptableEntries() const;

    int32_t mTotalSize = 0; // the entries' lengths, each added as its low 32 bits (wraps)
    bool mbValid = false;
    String mFsk;
    String mETag;
    List<FileInfo*> mFiles; // owned, in manifest order
    Map<String, FileInfo*> mFilesByMd5;
};

// Whether a text names a content of the shared temporary folder: 32 lower-case hex digits.
bool IsMd5Text(const String& text);
// Whether a text can name a file of a file system's folder: one plain path component.
bool IsFileSystemFileName(const String& name);

// Reads one manifest's JSON as events. A parser lives for one parse.
class ManifestParser : public JsonEvent::Handler
{
public:
    explicit ManifestParser(Manifest* manifest) : mpManifest(manifest) {}
    ~ManifestParser() override;
    ManifestParser(const ManifestParser&) = delete;
    ManifestParser& operator=(const ManifestParser&) = delete;

    // Streams the whole stream through yajl in 1024-byte reads; true when yajl reported no error
    // and the path is empty at the end. An error does not stop the reading.
    bool Parse(const Ptr<DataStream>& stream);
    // The same over bytes in memory, cut into pieces at the given offsets (ascending, each within
    // the bytes): the stream form feeds 1024-byte pieces, tests and fuzzing any split.
    bool ParsePieces(const char* bytes, size_t size, const size_t* cuts, size_t cutCount);

    void OnEvent(JsonEvent& event) override;

    // The pattern's length when the path starts with it, else -1.
    int32_t MatchPath(const JsonEvent* pattern) const;
    // The callbacks may take the event's text: nothing reads it after them.
    void OnRootEvent(JsonEvent& event, int32_t length);
    void OnObjectEvent(JsonEvent& event, int32_t length);

    DCArray<JsonEvent> mStack; // the open maps, keys and arrays from the root
    Manifest* mpManifest = nullptr;
    FileInfo* mpPendingFile = nullptr;

private:
    // Removes the top of the path, noting the change for the patterns' answers.
    void PopPath();

    // The patterns' answers (MatchPath) for the path as last matched, and the lowest path index
    // pushed or removed since then.
    int32_t mRootMatch = -1;
    int32_t mEntryMatch = -1;
    int32_t mChangedFrom = 0;
};

} // namespace SyncFs
