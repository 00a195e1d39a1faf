#include "network/cloud/NetworkCloudSync.h"

#include "address/ResourceConcreteLocation.h"
#include "core/diag/EngineClock.h"
#include "core/diag/EventLogger.h"
#include "core/thread/VHPlatform.h"
#include "network/cloud/NetworkCloudSyncFileManager.h"
#include "network/cloud/ResourceDirectory_CloudSync.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "resources/ResourceDirectory.h"
#include "resources/framer/ResourceFramer.h"
#include "script/functions/EngineServiceSlots.h"

#include <algorithm>
#include <atomic>
#include <new>

namespace
{

NetworkCloudSync* gCloudSync = nullptr;
std::atomic<CloudApplyStepHook> gCloudApplyStepHook{nullptr};

constexpr const char* kToolLocationName = "<Tool>/";
constexpr const char* kCloudNetFolder = "Net/";
// A committed download is copied under this suffix and then renamed over the file it replaces.
constexpr const char* kCloudMoveTempSuffix = ".cloudtmp";

// A content location's directory: its files are downloaded game data, which the framer maps in
// whole when it is mounted, without running any script among them.
Ptr<ResourceDirectory_CloudSync> MakeContentDirectory(const Ptr<ResourceDirectory>& space, const String& name)
{
    Ptr<ResourceDirectory_CloudSync> directory = ResourceDirectory_CloudSync::Make(space, name);
    if (directory)
        directory->SetOrigin(ResourceDirectory::Origin::Downloaded);
    return directory;
}

// What follows the last "!", "\" or "/" of a path.
String FileNameOfPath(const char* path)
{
    const char* name = path;
    for (const char* p = path; *p != '\0'; ++p)
        if (*p == '/' || *p == '\\' || *p == '!')
            name = p + 1;
    return String(name);
}

String WithSeparator(String folder)
{
    if (!folder.empty() && folder[folder.length() - 1] != '/' && folder[folder.length() - 1] != '\\')
        folder += "/";
    return folder;
}

String PlatformUserFolder()
{
    const ScriptShellSlots& slots = GetScriptShellSlots();
    const char* executable = slots.getExecutablePath != nullptr ? slots.getExecutablePath() : nullptr;
    String folder;
    if (VHPlatform* platform = VHPlatform::Get())
        platform->GetUserDataFolder(folder, FileNameOfPath(executable != nullptr ? executable : ""));
    return WithSeparator(folder);
}

Ptr<ResourceConcreteLocation> LocationNamed(const char* name)
{
    return ResourceLocationFind(Symbol(name));
}

Ptr<ResourceConcreteLocation> TransferQueueLocation()
{
    NetworkCloudSyncFileManager* queue = GetNetworkCloudSyncFileManager();
    return queue != nullptr ? queue->GetLocation() : Ptr<ResourceConcreteLocation>();
}

// Directories see the location through this: found once its target location exists.
CloudLocation* ResolveCloudLocation(const String& name)
{
    NetworkCloudSync* manager = GetNetworkCloudSync();
    CloudLocation* location = manager != nullptr ? manager->FindLocation(name) : nullptr;
    if (location == nullptr || !manager->ComputeLocalState(*location, true))
        return nullptr;
    return location;
}

void DetachDirectory(CloudLocation& location)
{
    if (location.mDirectory)
        location.mDirectory->Detach();
}

bool IsUserDataKind(int32_t kind)
{
    return kind == eCloudLocationKind_UserDataSync || kind == eCloudLocationKind_UserDataStore;
}

bool IsContentKind(int32_t kind)
{
    return kind == eCloudLocationKind_ContentPatch || kind == eCloudLocationKind_ContentDLC;
}

// Downloads of these kinds are staged and moved into place when the session commits.
bool IsStagedKind(int32_t kind)
{
    return kind == eCloudLocationKind_UserDataSync || kind == eCloudLocationKind_ContentPatch ||
           kind == eCloudLocationKind_ToolSync;
}

void ReachCloudApplyStep(int32_t step)
{
    if (CloudApplyStepHook hook = gCloudApplyStepHook.load())
        hook(step);
}

} // namespace

void SetCloudApplyStepHook(CloudApplyStepHook hook)
{
    gCloudApplyStepHook.store(hook);
}

NetworkCloudSync* GetNetworkCloudSync()
{
    return gCloudSync;
}

bool HasNetworkCloudSync()
{
    return gCloudSync != nullptr;
}

void NetworkCloudSync::Create()
{
    if (gCloudSync == nullptr)
    {
        gCloudSync = new (std::nothrow) NetworkCloudSync;
        if (gCloudSync == nullptr)
            return;
    }
    gCloudSync->InitializeAt(PlatformUserFolder());
}

void NetworkCloudSync::InitializeAt(const String& userFolder)
{
    ResourceDirectory_CloudSync::SetLocationResolver(&ResolveCloudLocation);
    const String folder = WithSeparator(userFolder);
    Ptr<ResourceDirectory> user = folder.empty() ? Ptr<ResourceDirectory>() : ResourceDirectory::Create(folder, true);
    if (user)
        FindOrCreateDirectoryLocation(Symbol(kCloudUserLocationName), user);
    const String netPath = folder + kCloudNetFolder;
    Ptr<ResourceDirectory> space = folder.empty() ? Ptr<ResourceDirectory>() : ResourceDirectory::Create(netPath, true);
    if (space)
        FindOrCreateDirectoryLocation(Symbol(NetworkCloudSyncFileManager::kCloudUserSpaceLocationName), space);
    NetworkCloudSyncFileManager::Create();
    if (!user)
        return;
    mUserDirectory = user;
    mSpaceDirectory = space;
    mNetPath = netPath;

    ResourceFileNameSet manifests;
    const String pattern = String("*") + kCloudManifestExtension;
    user->GetResourceNames(manifests, &pattern);
    for (const String& fileName : manifests)
    {
        const size_t dot = fileName.rfind('.');
        const String name = fileName.substr(0, dot);
        if (name.empty() || mLocations.find(name) != mLocations.end())
            continue;
        // The record's address must stay put: the directory made by the load keeps pointing at it.
        CloudLocation& location = mLocations[name];
        location.mName = name;
        if (!LoadLocationFromManifest(location, mUserDirectory, mSpaceDirectory))
        {
            DetachDirectory(location);
            mLocations.erase(name);
        }
    }
}

void NetworkCloudSync::Shutdown()
{
    if (gCloudSync == nullptr)
        return;
    for (auto& [name, location] : gCloudSync->mLocations)
        DetachDirectory(location);
    gCloudSync->mPendingCallbacks.clear();
    gCloudSync->mUserDirectory = nullptr;
    gCloudSync->mSpaceDirectory = nullptr;
    gCloudSync->mNetPath.clear();
    gCloudSync->mLocations.clear();
    ResourceDirectory_CloudSync::SetLocationResolver(nullptr);
    delete gCloudSync;
    gCloudSync = nullptr;
}

CloudLocation* NetworkCloudSync::FindLocation(const String& name)
{
    auto found = mLocations.find(name);
    return found != mLocations.end() ? &found->second : nullptr;
}

bool NetworkCloudSync::PrepareLocation(const String& name, int32_t kind, const Set<String>& patterns)
{
    CloudLocation& location = mLocations[name];
    location.mbMounted = false;
    if (location.mKind == eCloudLocationKind_None)
    {
        location.mKind = kind;
        location.mName = name;
    }
    if (IsUserDataKind(kind) || kind == eCloudLocationKind_ToolSync)
    {
        const char* holderName = kind == eCloudLocationKind_ToolSync ? kToolLocationName : kCloudUserLocationName;
        Ptr<ResourceConcreteLocation> holder = LocationNamed(holderName);
        if (!holder)
            return false;
        DetachDirectory(location);
        location.mTargetLocation = Symbol(holderName);
        location.mDirectory = ResourceDirectory_CloudSync::Make(mUserDirectory, name);
        ResourceFileNameSet names;
        if (patterns.empty())
            holder->GetResourceFileNames(names, nullptr);
        else
            for (const String& pattern : patterns)
                holder->GetResourceFileNames(names, &pattern);
        for (const String& fileName : names)
        {
            CloudFileInfo& file = location.mFiles[fileName];
            if (file.mFileName.empty())
                file.mFileName = fileName;
            if (file.mPrevHash == "unknown")
                file.mPrevHash.clear();
        }
    }
    else if (IsContentKind(kind))
    {
        Ptr<ResourceConcreteLocation> queueLocation = TransferQueueLocation();
        if (!queueLocation || !mSpaceDirectory)
            return false;
        DetachDirectory(location);
        location.mTargetLocation = queueLocation->mName;
        location.mDirectory = MakeContentDirectory(mSpaceDirectory, name);
    }
    // Transfers still running count down to the report of their session: their counts stay.
    if ((location.mFlags & eCloudLocationFlag_Transferring) == 0)
    {
        location.mPendingTransfers = 0;
        location.mTotalBytes = 0;
        location.mDoneBytes = 0;
    }
    return true;
}

bool NetworkCloudSync::Erase(const String& name)
{
    auto found = mLocations.find(name);
    if (found == mLocations.end())
        return true;
    CloudLocation& location = found->second;
    if (location.mKind == eCloudLocationKind_ContentDLC)
    {
        if (Ptr<ResourceConcreteLocation> target = ResourceLocationFind(location.mTargetLocation))
            for (const auto& [key, file] : location.mFiles)
                if (target->HasResource(Symbol(file.mFileName)))
                    target->Delete(Symbol(file.mFileName));
    }
    if (Ptr<ResourceConcreteLocation> user = LocationNamed(kCloudUserLocationName))
    {
        const Symbol manifest(name + kCloudManifestExtension);
        if (user->HasResource(manifest))
            user->Delete(manifest);
    }
    DeleteSessionLeftovers(location);
    Ptr<ResourceDirectory_CloudSync> directory = location.mDirectory;
    DetachDirectory(location);
    // Nothing of the session may reach a location of the same name made later.
    mPendingCallbacks.erase(name);
    mCredentialRetried.erase(name);
    mAwaitedAnswers.erase(name);
    mResends.erase(std::remove_if(mResends.begin(), mResends.end(),
                                  [&name](const PendingResend& resend) { return resend.mName == name; }),
                   mResends.end());
    NetworkCloudSyncFileManager* queue = GetNetworkCloudSyncFileManager();
    if (queue != nullptr && queue->ForgetLocation(&location))
        mErasedLocations.push_back(mLocations.extract(found));
    else
        mLocations.erase(found);
    // The directory may stay among the mounted ones: it shows nothing from now on.
    if (directory)
        directory->ForgetLocation();
    return true;
}

void NetworkCloudSync::DeleteSessionLeftovers(const CloudLocation& location)
{
    Ptr<ResourceConcreteLocation> queueLocation = TransferQueueLocation();
    if (!queueLocation)
        return;
    const bool staged = IsStagedKind(location.mKind);
    for (const auto& [key, file] : location.mFiles)
    {
        const Symbol marker(kCloudDeleteMarkerPrefix + file.mFileName);
        if (queueLocation->HasResource(marker) && !IsNamedByOtherLocation(location, file, false))
            queueLocation->Delete(marker);
        const bool download = file.mState == eCloudFileAction_Download || file.mAction == eCloudFileAction_Download;
        if (!staged || !download || !IsCloudHashText(file.mServerHash))
            continue;
        const Symbol stagedName(NetworkCloudSyncFileManager::StagingName(file));
        if (queueLocation->HasResource(stagedName) && !IsNamedByOtherLocation(location, file, true))
            queueLocation->Delete(stagedName);
    }
}

void NetworkCloudSync::DeleteReceivedCopy(const CloudLocation& location, const CloudFileInfo& file)
{
    Ptr<ResourceConcreteLocation> queueLocation = TransferQueueLocation();
    if (!queueLocation || IsNamedByOtherLocation(location, file, true))
        return;
    if (IsStagedKind(location.mKind) && IsCloudHashText(file.mServerHash))
    {
        const Symbol stagedName(NetworkCloudSyncFileManager::StagingName(file));
        if (queueLocation->HasResource(stagedName))
            queueLocation->Delete(stagedName);
    }
    else if (location.mKind == eCloudLocationKind_ContentDLC && queueLocation->HasResource(Symbol(file.mFileName)))
    {
        queueLocation->Delete(Symbol(file.mFileName));
    }
}

bool NetworkCloudSync::IsNamedByOtherLocation(const CloudLocation& location, const CloudFileInfo& file,
                                              bool download) const
{
    for (const auto& [name, other] : mLocations)
    {
        if (&other == &location)
            continue;
        const auto found = other.mFiles.find(file.mFileName);
        if (found == other.mFiles.end())
            continue;
        // Only a session still running needs them: a committed one has acted on its copies and
        // markers already.
        const CloudFileInfo& named = found->second;
        if (!download && named.mState == eCloudFileAction_Delete)
            return true;
        if (download && named.mState == eCloudFileAction_Download && named.mServerHash == file.mServerHash)
            return true;
    }
    return false;
}

void NetworkCloudSync::MountAllContent()
{
    for (auto& [name, location] : mLocations)
        if (!location.mbMounted && (location.mFlags & eCloudLocationFlag_TransferFailed) == 0)
            location.Mount();
}

void NetworkCloudSync::MountContent(const String& name)
{
    if (CloudLocation* location = FindLocation(name))
        location->Mount();
}

int64_t NetworkCloudSync::CheckLocalSize(const String& name)
{
    CloudLocation* location = FindLocation(name);
    if (location == nullptr)
        return 0;
    ComputeLocalState(*location, true);
    int64_t total = 0;
    for (const auto& [key, file] : location->mFiles)
        total += file.mSize;
    return total;
}

String NetworkCloudSync::GetPatchPath() const
{
    Ptr<ResourceConcreteLocation> queueLocation = TransferQueueLocation();
    if (queueLocation && queueLocation->mName == Symbol(NetworkCloudSyncFileManager::kCloudUserSpaceLocationName))
        return mNetPath;
    // This platform offers no patch location of its own.
    return String();
}

bool NetworkCloudSync::ComputeLocalState(CloudLocation& location, bool sizeOnly)
{
    Ptr<ResourceConcreteLocation> target = ResourceLocationFind(location.mTargetLocation);
    if (!target)
        return false;
    for (auto& [key, file] : location.mFiles)
        if (file.mState != eCloudFileAction_DeleteOnServer)
            NetworkCloudSyncFileManager::RefreshFileState(file, target, sizeOnly);
    location.mFlags &= ~static_cast<uint32_t>(eCloudLocationFlag_Failed);
    return true;
}

bool NetworkCloudSync::LoadLocationFromManifest(CloudLocation& location, const Ptr<ResourceDirectory>& userDirectory,
                                                const Ptr<ResourceDirectory>& spaceDirectory)
{
    location.mRequestKind = eCloudRequestKind_Commit;
    String text;
    const bool loaded = ReadManifest(location, text) && ReadSessionResponse(location, text);
    if (loaded)
    {
        location.PromoteServerHashes();
        location.CreateDirectory(userDirectory, spaceDirectory);
        location.ApplyCommittedFiles();
    }
    location.mRequestKind = eCloudRequestKind_None;
    return loaded;
}

void CloudLocation::CreateDirectory(const Ptr<ResourceDirectory>& userDirectory,
                                    const Ptr<ResourceDirectory>& spaceDirectory)
{
    if (IsUserDataKind(mKind))
    {
        if (!LocationNamed(kCloudUserLocationName))
            return;
        mTargetLocation = Symbol(kCloudUserLocationName);
        mDirectory = ResourceDirectory_CloudSync::Make(userDirectory, mName);
        Mount();
    }
    else if (IsContentKind(mKind))
    {
        Ptr<ResourceConcreteLocation> queueLocation = TransferQueueLocation();
        if (!queueLocation)
            return;
        mTargetLocation = queueLocation->mName;
        mDirectory = MakeContentDirectory(spaceDirectory, mName);
        Mount();
    }
    else
    {
        mDirectory = nullptr;
    }
}

void CloudLocation::Mount()
{
    if (!mDirectory)
        return;
    InjectLocationIntoResourceSystem(Ptr<ResourceDirectory>(mDirectory.Get()));
    mbMounted = true;
}

void CloudLocation::ApplyCommittedFiles()
{
    const bool staged = IsStagedKind(mKind);
    Ptr<ResourceConcreteLocation> queueLocation = TransferQueueLocation();
    Ptr<ResourceConcreteLocation> target = ResourceLocationFind(mTargetLocation);
    int32_t step = 0;
    for (const auto& [key, file] : mFiles)
    {
        ReachCloudApplyStep(step++);
        if (!queueLocation || !target)
            break;
        if (file.mAction == eCloudFileAction_Download && staged)
        {
            const Symbol stagedName(NetworkCloudSyncFileManager::StagingName(file));
            if (queueLocation->HasResource(stagedName))
            {
                // Copied under a temporary name first: a stop mid-copy leaves the old file and the
                // staged one, and the next start moves it again.
                const String tempName = file.mFileName + kCloudMoveTempSuffix;
                if (NetworkCloudSyncFileManager::MoveResource(queueLocation, stagedName, target, tempName, false) &&
                    target->Rename(Symbol(tempName), file.mFileName))
                    queueLocation->Delete(stagedName);
                else if (target->HasResource(Symbol(tempName)))
                    target->Delete(Symbol(tempName));
            }
        }
        else if (file.mAction == eCloudFileAction_Delete &&
                 queueLocation->HasResource(Symbol(kCloudDeleteMarkerPrefix + file.mFileName)))
        {
            NetworkCloudSyncFileManager::DeleteResource(target, file.mFileName);
        }
    }
    ReachCloudApplyStep(step);
    if (queueLocation)
        for (const auto& [key, file] : mFiles)
        {
            const Symbol marker(kCloudDeleteMarkerPrefix + file.mFileName);
            if (queueLocation->HasResource(marker))
                queueLocation->Delete(marker);
        }
    LogCloudSyncEvent(__FILE__, __LINE__, *this, "success", -1);
    EventLogger::EndEvent();
}

void LogCloudSyncEvent(const char* sourceFile, int32_t line, const CloudLocation& location, const char* status,
                       int32_t level)
{
    const String statusText(status);
    EventLogger::BeginEvent(sourceFile, line);
    EventLogger::AddValue(Symbol("event category"), Symbol("cloud sync"), 0, eEventMerge_Collect);
    if (statusText != "started" && location.mStartTime != 0)
    {
        const uint64_t ticks = GetPerformanceCounter() - location.mStartTime;
        const auto elapsed = static_cast<int32_t>(static_cast<double>(ticks) * GetSecondsPerCycle() * 1000.0 + 0.5);
        EventLogger::AddValue(Symbol("ms total elapsed"), elapsed, 0, eEventMerge_Replace);
    }
    EventLogger::AddValue(Symbol("cloud location"), Symbol(location.mName), 10, eEventMerge_Collect);
    if (level == -1)
        level = statusText == "started" || statusText == "success" ? 10 : 20;
    EventLogger::AddValue(Symbol("cloud sync status"), Symbol(statusText), level, eEventMerge_Collect);
}

void AddCloudFailureDetail(const String& detail)
{
    if (!detail.empty())
        EventLogger::AddValue(Symbol("cloud failure detail"), Symbol(detail), 10, eEventMerge_Collect);
}
