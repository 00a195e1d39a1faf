#pragma once

// The bytes that event-log files may take in the user folder, and the files the uploads want gone.
//
// Before a store or page file is written, its saver asks for room: the oldest managed files (by
// name, so older sessions first and each store before its pages) are deleted until the new file
// fits; the current session's store and the file being written are never deleted. After a write
// the saver records the file, which then stands last. The delete list ("FileList", a Set<String>
// in "elfdl.prop" of "<User>/") persists the names the upload machinery queued, so they are
// removed even when the process ends first; the session log works it off when it starts.
//
// One budget per engine run: created inactive at initialisation, activated by Initialize once
// "elfdl.prop" is usable, destroyed at shutdown. Queued names are written at most every 30
// seconds by the per-frame update, and whatever is still queued at destruction is written then.
//
// MakeRoom, RecordFile and ScanFiles run on the saving thread (the main thread) without a lock;
// AddToDeleteList may run on an upload's completion thread: it, the delete-list writes and
// ProcessDeleteList take the budget's lock.

#include "containers/List.h"
#include "containers/Set.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "os/CriticalSection.h"
#include "properties/PropertySet.h"
#include "resources/eventstorage/EventStorageBudget.h"

#include <cstdint>

class ResourceConcreteLocation;

struct EventLogFileEntry
{
    String mName;
    uint32_t mSize = 0;
};

class EventLogFileBudget : public EventStorageBudget
{
public:
    static constexpr const char* kLocationName = "<User>/";
    static constexpr const char* kDeleteListName = "elfdl.prop";
    static constexpr const char* kFileListKey = "FileList";
    // The session log's cap: one byte less than 10 MiB.
    static constexpr int32_t kSessionMaximumBytes = 10485759;
    static constexpr double kDeleteListWriteSeconds = 30.0;

    static void Create();
    static void Destroy();
    static bool Exists();

    // Sets the cap, the managed base names and the current store ("<currentLogName>.estore"),
    // scans the files and binds "elfdl.prop" (made empty when missing or unreadable). False when
    // the budget stays inactive (no "<User>/", or the delete list cannot be had).
    bool Initialize(int32_t maximumBytes, const Set<String>& baseNames, const String& currentLogName);

    // Deletes the oldest deletable files until size more bytes fit; whether they then fit. False
    // while inactive.
    bool MakeRoom(const String& name, uint64_t size) override;
    // The file was written with that size: it stands last. False only while inactive.
    bool RecordFile(const String& name, uint64_t size) override;
    // Queues the name for the delete list. Any thread.
    bool AddToDeleteList(const String& name);
    // Deletes every file the delete list names, empties and saves it, then scans again.
    void ProcessDeleteList();
    // The per-frame step: writes queued names (at most every 30 seconds).
    void Update();
    // The managed files, their sizes and total, listed anew.
    void ScanFiles();

    bool IsActive() const { return mActive; }
    uint64_t GetTotalBytes() const { return mTotalBytes; }
    const List<EventLogFileEntry>& GetFiles() const { return mFiles; }
    // The names the delete list holds, read from the bound set.
    Set<String> GetDeleteList();

    // What a page file's pending save asks before the page is deleted. Null (the default): the
    // loaded page of that name in "<User>/", if any, waits for its own pending save.
    using PageSaveWait = void (*)(const String& pageName);
    static void SetPageSaveWait(PageSaveWait wait);

private:
    EventLogFileBudget() = default;
    ~EventLogFileBudget() override;
    EventLogFileBudget(const EventLogFileBudget&) = delete;
    EventLogFileBudget& operator=(const EventLogFileBudget&) = delete;

    // Writes the queued names; unless forced, only when 30 seconds have passed since the last write.
    void FlushDeleteList(bool force);
    bool SaveDeleteList();
    bool BindDeleteList();
    // The name's file deleted from the location (a missing file counts as gone).
    bool DeleteFile(const String& name);

    bool mActive = false;
    int32_t mMaximumBytes = 0;
    uint64_t mTotalBytes = 0;
    Ptr<ResourceConcreteLocation> mpLocation;
    Set<String> mBaseNames;
    String mCurrentStoreName;
    List<EventLogFileEntry> mFiles;
    uint64_t mLastDeleteListWrite = 0;
    CriticalSection mLock;
    Set<String> mPendingDeletions;
    PropertySet mDeleteList;
    bool mHaveDeleteList = false;
};

// The budget, or null before Create and after Destroy.
EventLogFileBudget* GetEventLogFileBudget();
