#pragma once

// The session log: every run keeps an event-log store named after the session in "<User>/" that
// takes the engine's telemetry of interest, and, when asked and online, uploads the stores and
// written pages of the registered log families through the network resources. Files whose upload
// succeeded go on the file budget's delete list and are deleted by the next run's initialisation.
//
// One object per engine run. Processing passes, creation and initialisation run on the main thread;
// upload completions arrive on HTTP pool workers and touch only the file states (under the lock)
// and the budget's delete list (under its own lock).

#include "containers/Map.h"
#include "containers/Set.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "os/CriticalSection.h"
#include "resources/Handle.h"

#include <atomic>
#include <cstdint>

class EventStorage;
struct NetworkResourceInfo;

// Upload state of one file for this run (not kept between runs).
enum LogFileState : int32_t
{
    eLogFileState_None = 0,   // not queued in this run; also the answer for an unknown name
    eLogFileState_Queued = 1, // queued; not offered again in this run whatever its outcome
    eLogFileState_Done = 2,   // uploaded or given up: on the delete list
};

class SessionEventLog
{
public:
    // One pass writing more than this many bytes of upload files puts the log over quota: failed
    // uploads are then given up rather than kept for a later run.
    static constexpr uint64_t kPassQuotaBytes = 5242880;
    static constexpr int32_t kSessionPageSize = 5120;
    static constexpr const char* kSessionBaseName = "session";

    static void CreateManager();
    static void DestroyManager();

    // Opens or creates the session store and registers "session" for upload, once per engine
    // initialisation (while the file budget is not active yet). Nothing without "<User>/", without
    // user storage, or when the engine was started with a command line.
    void Initialize(bool hasCommandLine);
    // base, "_", the session id in decimal.
    static String BuildLogName(const String& base);
    // The store of BuildLogName(base) over "<log name>.estore" in "<User>/", opened (an existing file
    // is extended) or created; a new store records one "Time On Boot" event. True when the store's
    // storage could be had.
    bool Create(const String& base, const Set<Symbol>& eventTags, const Set<Symbol>& keyTags);
    bool RegisterForUpload(const String& base);
    // One processing pass over the registered families (only when enabled and online). True when
    // uploads were queued and still wait to be sent (noSend).
    bool ProcessUploads(bool noSend);
    // The stores of one family in "<User>/" ("<base>*.estore"); true when anything was queued.
    bool UploadLogs(const String& base, bool noSend);
    // The record callback of every upload queued here; userData is a String the call frees.
    static void OnUploadComplete(const NetworkResourceInfo* record, const String& error, void* userData);

    int32_t GetFileState(const String& name);
    void SetFileState(const String& name, int32_t state);

    bool IsEnabled() const { return mEnabled; }
    void SetEnabled(bool enabled) { mEnabled = enabled; }
    bool IsOverQuota() const { return mOverQuota; }
    uint64_t GetBytesThisPass() const { return mBytesThisPass; }
    void AddBytesThisPass(uint64_t bytes) { mBytesThisPass += bytes; }
    const Set<String>& GetUploadNames() const { return mUploadNames; }

    // The keys a session store keeps (both its event and key filters), "Time On Boot" apart.
    static const Set<Symbol>& GetSessionTags();

private:
    SessionEventLog() = default;
    ~SessionEventLog() = default;
    SessionEventLog(const SessionEventLog&) = delete;
    SessionEventLog& operator=(const SessionEventLog&) = delete;

    std::atomic<bool> mEnabled{false};
    std::atomic<bool> mOverQuota{false};
    uint64_t mBytesThisPass = 0;
    Set<String> mUploadNames;
    Map<String, int32_t> mFileStates;
    CriticalSection mLock{4000};
};

// The manager, or null before CreateManager and after DestroyManager.
SessionEventLog* GetSessionEventLog();

// The script host's call before a boot or restart script runs: one processing pass with sending.
// Filled and emptied by the network layer's start-up row.
bool InstallSessionUploadHook();
void RemoveSessionUploadHook();
