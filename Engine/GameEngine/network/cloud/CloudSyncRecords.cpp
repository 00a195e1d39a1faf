#include "network/cloud/CloudSyncRecords.h"

#include "core/diag/EngineClock.h"

#include <cstring>

namespace
{

constexpr const char* kCloudKindWords[] = {nullptr,        "userdatasync", "userdatastore",
                                           "contentpatch", "contentdlc",   "toolsync"};
constexpr const char* kCloudRequestWords[] = {"none", "Sync", "Resync", "Commit"};
constexpr const char* kCloudActionWords[] = {"invalid",  "noaction",         "upload",  "download", "delete",
                                             "conflict", "delete_on_server", "deleted", "error"};
constexpr const char* kCloudLocalStateWords[] = {nullptr, "new", "changed", "deleted", "unchanged"};
constexpr const char* kCloudUnknownWord = "???";
constexpr const char* kCloudNewRecordHash = "unknown";

template <size_t N>
constexpr size_t CloudWordCount(const char* const (&)[N])
{
    return N;
}

bool CloudTextPresent(const String& text)
{
    return !text.empty();
}

} // namespace

const char* GetCloudLocationKindWord(int32_t kind)
{
    if (kind <= eCloudLocationKind_None || static_cast<size_t>(kind) >= CloudWordCount(kCloudKindWords))
        return nullptr;
    return kCloudKindWords[kind];
}

int32_t ParseCloudLocationKind(const char* word, size_t length)
{
    for (size_t kind = 1; kind < CloudWordCount(kCloudKindWords); ++kind)
        if (std::strlen(kCloudKindWords[kind]) == length && std::memcmp(kCloudKindWords[kind], word, length) == 0)
            return static_cast<int32_t>(kind);
    return eCloudLocationKind_None;
}

const char* GetCloudRequestKindWord(int32_t kind)
{
    if (kind < 0 || static_cast<size_t>(kind) >= CloudWordCount(kCloudRequestWords))
        return kCloudUnknownWord;
    return kCloudRequestWords[kind];
}

const char* GetCloudFileActionWord(uint32_t action)
{
    return action < CloudWordCount(kCloudActionWords) ? kCloudActionWords[action] : kCloudUnknownWord;
}

const char* GetCloudFileLocalStateWord(uint32_t state)
{
    return state < CloudWordCount(kCloudLocalStateWords) ? kCloudLocalStateWords[state] : nullptr;
}

CloudFileAction ParseCloudFileAction(const String& word)
{
    for (size_t action = 0; action < CloudWordCount(kCloudActionWords); ++action)
        if (word == kCloudActionWords[action])
            return static_cast<CloudFileAction>(action);
    return eCloudFileAction_Invalid;
}

bool IsCloudHashText(const String& text)
{
    if (text.length() != 32)
        return false;
    for (size_t i = 0; i < text.length(); ++i)
    {
        const char c = text[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

CloudFileInfo::CloudFileInfo()
    : mHash(kCloudNewRecordHash), mPrevHash(kCloudNewRecordHash), mSavedPrevHash(kCloudNewRecordHash),
      mServerHash(kCloudNewRecordHash)
{
}

bool CloudFileInfo::ResolveConflict(bool keepLocal)
{
    if (mState != eCloudFileAction_Conflict)
        return false;
    bool resolved = false;
    const bool upload = CloudTextPresent(mUploadURL);
    const bool download = CloudTextPresent(mDownloadURL);
    if (upload && download)
    {
        mState = keepLocal ? eCloudFileAction_Upload : eCloudFileAction_Download;
        resolved = true;
    }
    else if (upload && !CloudTextPresent(mServerHash))
    {
        mState = keepLocal ? eCloudFileAction_Upload : eCloudFileAction_Delete;
        resolved = true;
    }
    else if (download && !CloudTextPresent(mHash))
    {
        if (keepLocal)
        {
            mState = eCloudFileAction_DeleteOnServer;
            mPrevHash = mServerHash;
        }
        else
        {
            mState = eCloudFileAction_Download;
        }
        resolved = true;
    }
    mAction = mState;
    if (mState == eCloudFileAction_Download)
        mSize = 0;
    return resolved;
}

void CloudLocation::BeginSession(bool startSyncSession)
{
    mStartTime = GetPerformanceCounter();
    mPausedAt = 0;
    mbLockout = false;
    mbLocalChanged = false;
    mCommitAttempts = 0;
    mbStartSyncSession = startSyncSession;
    mbSessionFlag = startSyncSession;
    mFlags &= ~(eCloudLocationFlag_Failed | eCloudLocationFlag_TransferFailed);
    mErrorDetail.clear();
    for (auto& [name, file] : mFiles)
    {
        file.mState = eCloudFileAction_NoAction;
        file.mAction = eCloudFileAction_NoAction;
    }
}

void CloudLocation::SavePrevHashes()
{
    for (auto& [name, file] : mFiles)
        file.mSavedPrevHash = file.mPrevHash;
}

void CloudLocation::PrepareCommitHashes()
{
    for (auto& [name, file] : mFiles)
    {
        file.mPrevHash = file.mSavedPrevHash;
        if (file.mState == eCloudFileAction_Delete)
            file.mHash.clear();
        else if (file.mState == eCloudFileAction_NoAction || file.mState == eCloudFileAction_Download)
            file.mHash = file.mServerHash; // a download is still staged: this is what the file will be
    }
}

void CloudLocation::PromoteServerHashes()
{
    for (auto& [name, file] : mFiles)
    {
        if (file.mState == eCloudFileAction_NoAction)
            file.mPrevHash = file.mServerHash;
        else if (file.mState == eCloudFileAction_Delete || file.mState == eCloudFileAction_Deleted)
            file.mPrevHash.clear();
    }
}

void CloudLocation::ClearDeletedServerHashes()
{
    for (auto& [name, file] : mFiles)
        if (file.mState == eCloudFileAction_Deleted)
            file.mServerHash.clear();
}

bool CloudLocation::HasFileInState(uint32_t state) const
{
    for (const auto& [name, file] : mFiles)
        if (file.mState == state)
            return true;
    return false;
}

bool CloudLocation::HasFailed() const
{
    if ((mFlags & (eCloudLocationFlag_Failed | eCloudLocationFlag_TransferFailed)) != 0 || !mErrorDetail.empty())
        return true;
    return HasFileInState(eCloudFileAction_Error);
}

bool CloudLocation::UpdateLocalChanged()
{
    if (HasFileInState(eCloudFileAction_Download) || HasFileInState(eCloudFileAction_Delete))
        mbLocalChanged = true;
    return mbLocalChanged;
}

bool CloudLocation::ResolveConflicts(bool keepLocal)
{
    bool resolved = false;
    for (auto& [name, file] : mFiles)
        resolved = file.ResolveConflict(keepLocal) || resolved;
    if (resolved)
    {
        mFlags &= ~eCloudLocationFlag_Failed;
        mFlags |= eCloudLocationFlag_TransfersNeeded;
    }
    return resolved;
}
