#include "network/eventlog/EventLogFileBudget.h"

#include "address/ResourceConcreteLocation.h"
#include "core/diag/Diagnostics.h"
#include "core/diag/EngineClock.h"
#include "core/object/HookSlot.h"
#include "core/thread/ScopedLock.h"
#include "properties/PropertyFileIO.h"
#include "resources/Handle.h"
#include "resources/eventstorage/EventStoragePage.h"

#include <algorithm>
#include <new>
#include <vector>

namespace
{

EventLogFileBudget* gBudget = nullptr;
HookSlot<EventLogFileBudget::PageSaveWait> gPageSaveWait;

uint32_t ClampedSize(uint64_t size)
{
    return size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
}

// A page whose save is still pending finishes it before its file goes. A page that is not loaded
// has nothing pending, so it is not read in only to be deleted.
void WaitForLoadedPageSave(const Ptr<ResourceConcreteLocation>& location, const String& pageName)
{
    Handle<EventStoragePage> page(location->GetAddress().CreateChild(Symbol(pageName)));
    if (page.IsEmpty() || !page.IsLoaded())
        return;
    if (EventStoragePage* loaded = page.GetObject())
        if (loaded->HasPendingSave())
            loaded->WaitForSave();
}

} // namespace

EventLogFileBudget* GetEventLogFileBudget()
{
    return gBudget;
}

void EventLogFileBudget::Create()
{
    if (gBudget == nullptr)
        gBudget = new (std::nothrow) EventLogFileBudget;
}

void EventLogFileBudget::Destroy()
{
    EventLogFileBudget* budget = gBudget;
    gBudget = nullptr;
    delete budget;
}

bool EventLogFileBudget::Exists()
{
    return gBudget != nullptr;
}

void EventLogFileBudget::SetPageSaveWait(PageSaveWait wait)
{
    gPageSaveWait.Set(wait);
}

EventLogFileBudget::~EventLogFileBudget()
{
    // Names queued since the last write would be lost (and their files uploaded again by the next
    // run): they are written now whatever the time since that write.
    if (mActive)
        FlushDeleteList(true);
}

bool EventLogFileBudget::Initialize(int32_t maximumBytes, const Set<String>& baseNames, const String& currentLogName)
{
    mMaximumBytes = maximumBytes;
    mpLocation = ResourceLocationFind(Symbol(kLocationName));
    if (!mpLocation)
        return false;
    for (const String& name : baseNames)
        mBaseNames.insert(name);
    mCurrentStoreName = currentLogName + ".estore";
    mActive = true; // for the scan; taken back when the delete list cannot be had
    ScanFiles();
    mLock.Enter();
    ScopedLock guard(&mLock);
    mActive = BindDeleteList();
    if (!mActive)
    {
        mFiles.clear();
        mTotalBytes = 0;
    }
    return mActive;
}

bool EventLogFileBudget::BindDeleteList()
{
    const String fileName(kDeleteListName);
    mDeleteList = PropertySet();
    if (mpLocation->HasResource(Symbol(fileName)) && ReadPrefsFile(mpLocation, fileName, mDeleteList) &&
        mDeleteList.GetKeyValue<Set<String>>(Symbol(kFileListKey)) != nullptr)
    {
        mHaveDeleteList = true;
        return true;
    }
    // Missing or unreadable: an empty list takes its place.
    mDeleteList = PropertySet();
    mDeleteList.SetKeyValue(Symbol(kFileListKey), Set<String>());
    mHaveDeleteList = WritePrefsFile(mpLocation, fileName, mDeleteList);
    if (!mHaveDeleteList)
        EngineLog(LogLevel::Report, "EventLog", "%s could not be written; event-log files are not written",
                  kDeleteListName);
    return mHaveDeleteList;
}

bool EventLogFileBudget::SaveDeleteList()
{
    return mHaveDeleteList && WritePrefsFile(mpLocation, String(kDeleteListName), mDeleteList);
}

void EventLogFileBudget::ScanFiles()
{
    if (!mActive)
        return;
    mTotalBytes = 0;
    mFiles.clear();
    std::vector<EventLogFileEntry> found;
    for (const String& base : mBaseNames)
    {
        for (const char* extension : {"*.estore", "*.epage"})
        {
            const String pattern = base + extension;
            ResourceFileNameSet names;
            mpLocation->GetResourceFileNames(names, &pattern);
            // The sizes the location reports, 0 where it has none: asked of the location rather
            // than of opened streams, all at once, since a user folder keeps a store per run.
            std::vector<uint64_t> sizes(names.size());
            mpLocation->GetFileSizes(names, sizes.data());
            size_t index = 0;
            for (const String& name : names)
            {
                EventLogFileEntry entry;
                entry.mName = name;
                entry.mSize = ClampedSize(sizes[index++]);
                mTotalBytes += entry.mSize;
                found.push_back(std::move(entry));
            }
        }
    }
    // Each listing arrives in name order: with one base and no page files (the usual user folder)
    // the list is in order already, and hundreds of stores need no sort.
    const auto byName = [](const EventLogFileEntry& a, const EventLogFileEntry& b) { return a.mName < b.mName; };
    if (!std::is_sorted(found.begin(), found.end(), byName))
        std::stable_sort(found.begin(), found.end(), byName);
    for (EventLogFileEntry& entry : found)
        mFiles.push_back(std::move(entry));
}

bool EventLogFileBudget::DeleteFile(const String& name)
{
    const Symbol symbol(name);
    return mpLocation->Delete(symbol) || !mpLocation->HasResource(symbol);
}

bool EventLogFileBudget::MakeRoom(const String& name, uint64_t size)
{
    if (!mActive)
        return false;
    for (auto it = mFiles.begin(); it != mFiles.end() && uint64_t(mMaximumBytes) < size + mTotalBytes;)
    {
        if (it->mName == name || it->mName == mCurrentStoreName)
        {
            ++it;
            continue;
        }
        // A page whose save is still pending is let finish (or cancelled) before its file goes.
        if (it->mName.Extension() == "epage")
        {
            if (PageSaveWait wait = gPageSaveWait.Get())
                wait(it->mName);
            else
                WaitForLoadedPageSave(mpLocation, it->mName);
        }
        if (!mpLocation->Delete(Symbol(it->mName)))
        {
            ++it;
            continue;
        }
        mTotalBytes -= it->mSize;
        it = mFiles.erase(it);
    }
    return uint64_t(mMaximumBytes) >= size + mTotalBytes;
}

bool EventLogFileBudget::RecordFile(const String& name, uint64_t writtenSize)
{
    if (!mActive)
        return false;
    const uint32_t size = ClampedSize(writtenSize);
    auto it = std::find_if(mFiles.begin(), mFiles.end(), [&](const EventLogFileEntry& e) { return e.mName == name; });
    if (it == mFiles.end())
    {
        EventLogFileEntry entry;
        entry.mName = name;
        entry.mSize = size;
        mTotalBytes += size;
        mFiles.push_back(entry);
        return true;
    }
    mTotalBytes = mTotalBytes - it->mSize + size;
    EventLogFileEntry entry = *it;
    entry.mSize = size;
    mFiles.erase(it);
    mFiles.push_back(entry);
    return true;
}

bool EventLogFileBudget::AddToDeleteList(const String& name)
{
    mLock.Enter();
    ScopedLock guard(&mLock);
    mPendingDeletions.insert(name);
    return true;
}

void EventLogFileBudget::Update()
{
    if (mActive)
        FlushDeleteList(false);
}

void EventLogFileBudget::FlushDeleteList(bool force)
{
    mLock.Enter();
    ScopedLock guard(&mLock);
    if (mPendingDeletions.empty())
        return;
    const uint64_t now = GetPerformanceCounter();
    if (!force && mLastDeleteListWrite != 0 &&
        double(now - mLastDeleteListWrite) * GetSecondsPerCycle() <= kDeleteListWriteSeconds)
        return;
    mLastDeleteListWrite = now;
    if (!mHaveDeleteList)
        return;
    Set<String> names;
    if (const Set<String>* stored = mDeleteList.GetKeyValue<Set<String>>(Symbol(kFileListKey)))
        names = *stored;
    for (const String& name : mPendingDeletions)
        names.insert(name);
    mPendingDeletions.clear();
    mDeleteList.SetKeyValue(Symbol(kFileListKey), names);
    if (!SaveDeleteList())
        EngineLog(LogLevel::Report, "EventLog", "%s could not be saved", kDeleteListName);
}

void EventLogFileBudget::ProcessDeleteList()
{
    if (!mActive)
        return;
    bool worked = false;
    {
        mLock.Enter();
        ScopedLock guard(&mLock);
        if (mHaveDeleteList)
        {
            const Set<String>* stored = mDeleteList.GetKeyValue<Set<String>>(Symbol(kFileListKey));
            // An empty list stays as it is stored and deletes nothing, so the files need no new scan:
            // rewriting (and syncing) the list and listing the folder again would change nothing.
            worked = !stored || !stored->empty();
            if (worked)
            {
                if (stored)
                    for (const String& name : *stored)
                        DeleteFile(name);
                mDeleteList.SetKeyValue(Symbol(kFileListKey), Set<String>());
                SaveDeleteList();
            }
        }
        else
            worked = true;
    }
    if (worked)
        ScanFiles();
}

Set<String> EventLogFileBudget::GetDeleteList()
{
    mLock.Enter();
    ScopedLock guard(&mLock);
    Set<String> names;
    if (const Set<String>* stored = mDeleteList.GetKeyValue<Set<String>>(Symbol(kFileListKey)))
        names = *stored;
    return names;
}
