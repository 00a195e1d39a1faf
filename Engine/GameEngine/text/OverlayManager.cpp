#include "text/OverlayManager.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "core/memory/PooledAllocation.h"
#include "core/object/ListNode.h"
#include "core/thread/ScopedLock.h"
#include "render/RenderThread.h"
#include "text/OverlayInstance.h"

namespace
{
constexpr float kShortestFade = 1e-6f;
constexpr float kNoHitch = 1e-6f;

struct RenderOverlayCommand
{
    POOLED_ALLOCATION("RenderOverlayCommand")

    enum Kind : int32_t
    {
        eKind_Bump = 0,
        eKind_BumpOnHitch = 1,
        eKind_Show = 2,
    };

    RenderOverlayCommand* mpPrev = nullptr;
    RenderOverlayCommand* mpNext = nullptr;
    int32_t mKind = 0;
    union
    {
        float mSeconds;
        int32_t mMode;
    };
    // The number of the frame the main thread was building when it asked (see the pass's frame).
    int32_t mFrame = 0;
};
static_assert(sizeof(RenderOverlayCommand) == 32, "a command is one 32-byte block");

struct CommandList
{
    int32_t mCount = 0;
    RenderOverlayCommand* mpFirst = nullptr;
    RenderOverlayCommand* mpLast = nullptr;

    void Append(RenderOverlayCommand* command)
    {
        command->mpPrev = mpLast;
        command->mpNext = nullptr;
        if (mpLast != nullptr)
            mpLast->mpNext = command;
        else
            mpFirst = command;
        mpLast = command;
        ++mCount;
    }
    CommandList TakeAll()
    {
        CommandList taken = *this;
        *this = CommandList();
        return taken;
    }
    // Moves the commands asked for after frame `frame` (they follow the others) into a list of
    // their own, which it answers.
    CommandList TakeAfter(int32_t frame)
    {
        RenderOverlayCommand* later = mpFirst;
        int32_t kept = 0;
        while (later != nullptr && later->mFrame <= frame)
        {
            later = later->mpNext;
            ++kept;
        }
        CommandList taken;
        if (later == nullptr)
            return taken;
        taken.mpFirst = later;
        taken.mpLast = mpLast;
        taken.mCount = mCount - kept;
        mpLast = later->mpPrev;
        if (mpLast != nullptr)
            mpLast->mpNext = nullptr;
        else
            mpFirst = nullptr;
        later->mpPrev = nullptr;
        mCount = kept;
        return taken;
    }
    // Puts `other` (asked for no later than this list's commands) ahead of this list's commands.
    void Prepend(CommandList other)
    {
        if (other.mpFirst == nullptr)
            return;
        other.mpLast->mpNext = mpFirst;
        if (mpFirst != nullptr)
            mpFirst->mpPrev = other.mpLast;
        else
            mpLast = other.mpLast;
        mpFirst = other.mpFirst;
        mCount += other.mCount;
    }
    void FreeAll()
    {
        while (RenderOverlayCommand* command = mpFirst)
        {
            mpFirst = command->mpNext;
            delete command;
        }
        *this = CommandList();
    }
};

struct OverlayEntry : ListNode<OverlayEntry>
{
    OverlayEntry* mpRegistryPrev = nullptr;
    OverlayEntry* mpRegistryNext = nullptr;
    Symbol mName;
    Handle<QXOverlayData> mhOverlay;
    OverlayInstance* mpInstance = nullptr;
    CommandList mCommands; // under the command lock
    // Whether commands wait, set under the command lock: a pass skips the lock of an entry without.
    std::atomic<bool> mbCommandsWaiting{false};
    float mHitchDuration = 0.0f;
    int32_t mHideCountdown = 0;
    int32_t mActivatedFrame = 0; // the frame being built at the activation
    bool mbActive = false;
};

// A hand-off list, linked through the entries' list links; the lists pass whole under their locks.
using EntryList = LinkedList<OverlayEntry>;

struct OverlayManagerState
{
    Symbol mFadeOwner;
    // The owner went back to the main thread while fading out: it no longer holds the fade, which
    // lets go of its name once the black has gone.
    bool mbOwnerReturned = false;
    int32_t mFadeState = OverlayManager::eFade_Idle;
    float mFadeLevel = 0.0f;
    float mFadeRate = 0.0f;
    // Changed under mFlagsLock; the render pass reads it without the lock, every pass.
    std::atomic<uint32_t> mDeviceOverlayFlags{0};
    int32_t mEntryCount = 0;
    OverlayEntry* mpFirstEntry = nullptr;
    OverlayEntry* mpLastEntry = nullptr;
    EntryList mIdle;     // main thread
    EntryList mToRender; // under mToRenderLock
    EntryList mActive;   // render thread
    EntryList mReturned; // under mReturnedLock
    // mReturned's length as of its last change (under mReturnedLock): a frame with nothing handed
    // back tells so without the lock.
    std::atomic<int32_t> mReturnedCount{0};
    // mToRender's length as of its last change (under mToRenderLock): a pass with nothing arrived
    // tells so without the lock. An entry queued after the look arrives at the next pass.
    std::atomic<int32_t> mToRenderCount{0};
    CriticalSection mFlagsLock{4000};
    CriticalSection mToRenderLock{4000};
    CriticalSection mReturnedLock{4000};
    CriticalSection mCommandLock{4000};
};

OverlayManagerState* gOverlayManager = nullptr;

OverlayEntry* FindEntry(OverlayManagerState& manager, const Handle<QXOverlayData>& overlay, bool create)
{
    const Symbol name = overlay.GetObjectName();
    for (OverlayEntry* entry = manager.mpFirstEntry; entry != nullptr; entry = entry->mpRegistryNext)
    {
        if (entry->mName == name)
            return entry;
    }
    if (!create)
        return nullptr;
    auto* entry = new (std::nothrow) OverlayEntry();
    if (entry == nullptr)
        return nullptr;
    entry->mName = name;
    entry->mhOverlay = overlay;
    entry->mpRegistryPrev = manager.mpLastEntry;
    if (manager.mpLastEntry != nullptr)
        manager.mpLastEntry->mpRegistryNext = entry;
    else
        manager.mpFirstEntry = entry;
    manager.mpLastEntry = entry;
    ++manager.mEntryCount;
    manager.mIdle.AddTail(entry);
    return entry;
}

// The entry of a request: the handle must resolve (loading its overlay when needed).
OverlayEntry* EntryFor(const Handle<QXOverlayData>& overlay, bool create)
{
    if (gOverlayManager == nullptr || overlay.GetObject() == nullptr)
        return nullptr;
    return FindEntry(*gOverlayManager, overlay, create);
}

void Activate(OverlayManagerState& manager, OverlayEntry& entry)
{
    if (entry.mbActive)
        return;
    if (entry.mpInstance == nullptr && (entry.mpInstance = OverlayInstance::Create(entry.mhOverlay)) == nullptr)
        return;
    entry.mpInstance->Activate();
    entry.mbActive = true;
    entry.mActivatedFrame = RenderThread::GetCurrentFrameNumber();
    manager.mIdle.Remove(&entry);
    manager.mToRenderLock.Enter();
    ScopedLock guard(&manager.mToRenderLock);
    manager.mToRender.AddTail(&entry);
    manager.mToRenderCount.store(manager.mToRender.GetCount(), std::memory_order_release);
}

void QueueCommand(OverlayManagerState& manager, OverlayEntry& entry, int32_t kind, float seconds, int32_t mode)
{
    auto* command = new RenderOverlayCommand();
    if (command == nullptr)
        return;
    command->mKind = kind;
    command->mFrame = RenderThread::GetCurrentFrameNumber();
    if (kind == RenderOverlayCommand::eKind_Show)
        command->mMode = mode;
    else
        command->mSeconds = seconds;
    manager.mCommandLock.Enter();
    ScopedLock guard(&manager.mCommandLock);
    entry.mCommands.Append(command);
    entry.mbCommandsWaiting.store(true, std::memory_order_release);
}

void QueueBump(int32_t kind, const Handle<QXOverlayData>& overlay, float seconds)
{
    OverlayEntry* entry = EntryFor(overlay, true);
    if (entry == nullptr)
        return;
    Activate(*gOverlayManager, *entry);
    entry->mHideCountdown = 0;
    QueueCommand(*gOverlayManager, *entry, kind, seconds, 0);
}

// What one pass's fade step leaves for the entries drawn in it.
struct FadePass
{
    bool mbBlack = false;    // owners draw nothing over the black
    bool mbFinished = false; // the fade back from black ended in this pass
    bool mbBlackFill = false;
    float mBlackAlpha = 0.0f;
};

FadePass StepFade(OverlayManagerState& manager, float dt)
{
    FadePass pass;
    const float step = dt * manager.mFadeRate;
    float& level = manager.mFadeLevel;
    switch (manager.mFadeState)
    {
    case OverlayManager::eFade_ToBlack:
        level -= step;
        if (level <= 0.0f)
        {
            manager.mFadeState = OverlayManager::eFade_OwnerIn;
            level = 0.0f;
        }
        pass.mbBlack = true;
        pass.mbBlackFill = level < 1.0f;
        pass.mBlackAlpha = 1.0f - level;
        break;
    case OverlayManager::eFade_OwnerIn:
        level += step;
        if (level >= 1.0f)
        {
            manager.mFadeState = OverlayManager::eFade_Idle;
            level = 1.0f;
        }
        break;
    case OverlayManager::eFade_OwnerOut:
        level -= step;
        if (level <= 0.0f)
        {
            manager.mFadeState = OverlayManager::eFade_FromBlack;
            level = 0.0f;
        }
        pass.mbBlackFill = !manager.mFadeOwner.IsEmpty();
        pass.mBlackAlpha = 1.0f;
        break;
    case OverlayManager::eFade_FromBlack:
        level += step;
        if (level >= 1.0f)
        {
            manager.mFadeState = OverlayManager::eFade_Idle;
            level = 1.0f;
            pass.mbFinished = true;
            if (manager.mbOwnerReturned)
            {
                manager.mFadeOwner = Symbol();
                manager.mbOwnerReturned = false;
            }
        }
        pass.mbBlack = true;
        pass.mbBlackFill = level < 1.0f;
        pass.mBlackAlpha = 1.0f - level;
        break;
    default: break;
    }
    return pass;
}

// Runs one entry's commands; answers whether a show fade started (the entry then owns the fade).
bool RunCommands(OverlayManagerState& manager, OverlayEntry& entry, CommandList commands, bool owner)
{
    OverlayInstance& instance = *entry.mpInstance;
    bool fadeStarted = false;
    for (RenderOverlayCommand* command = commands.mpFirst; command != nullptr; command = command->mpNext)
    {
        switch (command->mKind)
        {
        case RenderOverlayCommand::eKind_Bump: instance.Bump(command->mSeconds); break;
        case RenderOverlayCommand::eKind_BumpOnHitch: entry.mHitchDuration = command->mSeconds; break;
        case RenderOverlayCommand::eKind_Show:
            if (command->mMode != OverlayManager::eShow_Hide)
            {
                instance.SetVisible(true);
                if (command->mMode == OverlayManager::eShow_WithFade && instance.HasBackground() && !owner)
                {
                    switch (manager.mFadeState)
                    {
                    case OverlayManager::eFade_Idle:
                        manager.mFadeLevel = 1.0f;
                        manager.mFadeState = OverlayManager::eFade_ToBlack;
                        break;
                    case OverlayManager::eFade_FromBlack: manager.mFadeState = OverlayManager::eFade_ToBlack; break;
                    case OverlayManager::eFade_OwnerIn:
                    case OverlayManager::eFade_OwnerOut:
                        manager.mFadeState = OverlayManager::eFade_OwnerIn;
                        manager.mFadeLevel = 0.0f;
                        break;
                    default: break;
                    }
                    manager.mFadeRate = 1.0f / std::max(instance.mFadeTime, kShortestFade);
                    manager.mFadeOwner = entry.mName;
                    manager.mbOwnerReturned = false;
                    owner = true;
                    fadeStarted = true;
                }
            }
            else if (instance.IsVisible())
            {
                if (owner)
                {
                    switch (manager.mFadeState)
                    {
                    case OverlayManager::eFade_Idle:
                        manager.mFadeLevel = 1.0f;
                        manager.mFadeState = OverlayManager::eFade_OwnerOut;
                        break;
                    case OverlayManager::eFade_OwnerIn:
                    case OverlayManager::eFade_OwnerOut: manager.mFadeState = OverlayManager::eFade_OwnerOut; break;
                    default: manager.mFadeState = OverlayManager::eFade_FromBlack; break;
                    }
                    instance.Bump(instance.mFadeTime);
                }
                instance.SetVisible(false);
            }
            break;
        default: break;
        }
    }
    commands.FreeAll();
    return fadeStarted;
}
} // namespace

bool OverlayManager::Create()
{
    if (gOverlayManager == nullptr)
        gOverlayManager = new (std::nothrow) OverlayManagerState();
    return gOverlayManager != nullptr;
}

void OverlayManager::Destroy()
{
    OverlayManagerState* manager = gOverlayManager;
    if (manager == nullptr)
        return;
    for (EntryList* list : {&manager->mIdle, &manager->mToRender, &manager->mActive, &manager->mReturned})
    {
        while (list->RemoveHead() != nullptr)
        {
        }
    }
    while (OverlayEntry* entry = manager->mpFirstEntry)
    {
        manager->mpFirstEntry = entry->mpRegistryNext;
        OverlayInstance::Destroy(entry->mpInstance);
        entry->mCommands.FreeAll();
        entry->mhOverlay.Clear();
        delete entry;
    }
    gOverlayManager = nullptr;
    delete manager;
}

bool OverlayManager::Exists()
{
    return gOverlayManager != nullptr;
}

void OverlayManager::Show(const Handle<QXOverlayData>& overlay, int32_t mode)
{
    OverlayEntry* entry = EntryFor(overlay, mode != eShow_Hide);
    if (entry == nullptr)
        return;
    Activate(*gOverlayManager, *entry);
    entry->mHideCountdown = 0;
    QueueCommand(*gOverlayManager, *entry, RenderOverlayCommand::eKind_Show, 0.0f, mode);
}

void OverlayManager::Bump(const Handle<QXOverlayData>& overlay, float seconds)
{
    QueueBump(RenderOverlayCommand::eKind_Bump, overlay, seconds);
}

void OverlayManager::BumpOnHitch(const Handle<QXOverlayData>& overlay, float seconds)
{
    QueueBump(RenderOverlayCommand::eKind_BumpOnHitch, overlay, seconds);
}

void OverlayManager::MarkLoadingScreen(const Handle<QXOverlayData>& overlay)
{
    if (OverlayEntry* entry = EntryFor(overlay, false))
        entry->mHideCountdown = std::max(entry->mHideCountdown, kLoadingScreenHideFrames);
}

bool OverlayManager::IsShowing(const Handle<QXOverlayData>& overlay)
{
    const OverlayEntry* entry = EntryFor(overlay, false);
    return entry != nullptr && entry->mbActive;
}

int32_t OverlayManager::GetHideCountdown(const Handle<QXOverlayData>& overlay)
{
    const OverlayEntry* entry = EntryFor(overlay, false);
    return entry != nullptr ? entry->mHideCountdown : -1;
}

void OverlayManager::Update(bool frameRendered)
{
    OverlayManagerState* manager = gOverlayManager;
    if (manager == nullptr)
        return;
    EntryList returned;
    // An entry handed back while this looks comes back on the next update.
    if (manager->mReturnedCount.load(std::memory_order_acquire) != 0)
    {
        manager->mReturnedLock.Enter();
        ScopedLock guard(&manager->mReturnedLock);
        returned.Swap(manager->mReturned);
        manager->mReturnedCount.store(0, std::memory_order_release);
    }
    // Entries that went idle let go of their fonts, textures and chore here, on the main thread and
    // outside every lock.
    EntryList backToRender;
    EntryList toIdle;
    while (OverlayEntry* entry = returned.GetHead())
    {
        returned.Remove(entry);
        manager->mCommandLock.Enter();
        bool pending = false;
        {
            ScopedLock guard(&manager->mCommandLock);
            pending = entry->mCommands.mCount != 0;
        }
        if (pending)
            backToRender.AddTail(entry);
        else
        {
            entry->mpInstance->Deactivate();
            entry->mbActive = false;
            toIdle.AddTail(entry);
        }
    }
    if (backToRender.GetCount() != 0)
    {
        manager->mToRenderLock.Enter();
        ScopedLock guard(&manager->mToRenderLock);
        manager->mToRender.AppendList(backToRender);
        manager->mToRenderCount.store(manager->mToRender.GetCount(), std::memory_order_release);
    }
    manager->mIdle.AppendList(toIdle);
    if (!frameRendered)
        return;
    for (OverlayEntry* entry = manager->mpFirstEntry; entry != nullptr; entry = entry->mpRegistryNext)
    {
        if (entry->mHideCountdown > 0 && --entry->mHideCountdown == 0)
            QueueCommand(*manager, *entry, RenderOverlayCommand::eKind_Show, 0.0f, eShow_Hide);
    }
}

void OverlayManager::SetDeviceOverlayFlag(uint32_t bit, bool on)
{
    if (gOverlayManager == nullptr || bit > 31)
        return;
    gOverlayManager->mFlagsLock.Enter();
    ScopedLock guard(&gOverlayManager->mFlagsLock);
    if (on)
        gOverlayManager->mDeviceOverlayFlags.fetch_or(1u << bit, std::memory_order_acq_rel);
    else
        gOverlayManager->mDeviceOverlayFlags.fetch_and(~(1u << bit), std::memory_order_acq_rel);
}

void OverlayManager::ToggleDeviceOverlayFlag(uint32_t bit)
{
    if (gOverlayManager == nullptr || bit > 31)
        return;
    gOverlayManager->mFlagsLock.Enter();
    ScopedLock guard(&gOverlayManager->mFlagsLock);
    gOverlayManager->mDeviceOverlayFlags.fetch_xor(1u << bit, std::memory_order_acq_rel);
}

int32_t OverlayManager::RenderPassInto(OverlayFrameSink& frame, float dt, float sinceLastFrame, int32_t passFrame)
{
    OverlayManagerState* manager = gOverlayManager;
    if (manager == nullptr)
        return 1;
    const FadePass fade = StepFade(*manager, dt);
    const int32_t passState = manager->mFadeState;
    const bool hitch = sinceLastFrame > kHitchSeconds;
    if (manager->mToRenderCount.load(std::memory_order_acquire) != 0)
    {
        manager->mToRenderLock.Enter();
        EntryList arrived;
        {
            ScopedLock guard(&manager->mToRenderLock);
            arrived.Swap(manager->mToRender);
            manager->mToRenderCount.store(0, std::memory_order_release);
        }
        // Entries activated while a later frame was built wait for that frame's pass.
        EntryList early;
        OverlayEntry* following = nullptr;
        for (OverlayEntry* entry = arrived.GetHead(); entry != nullptr; entry = following)
        {
            following = EntryList::Next(entry);
            if (entry->mActivatedFrame > passFrame)
            {
                arrived.Remove(entry);
                early.AddTail(entry);
            }
        }
        manager->mActive.AppendList(arrived);
        if (early.GetCount() != 0)
        {
            manager->mToRenderLock.Enter();
            ScopedLock guard(&manager->mToRenderLock);
            early.AppendList(manager->mToRender);
            manager->mToRender.Swap(early);
            manager->mToRenderCount.store(manager->mToRender.GetCount(), std::memory_order_release);
        }
    }
    const bool anyFlag = manager->mDeviceOverlayFlags.load(std::memory_order_acquire) != 0;
    // With nothing up, no black and no device overlay the frame gets no views at all: an idle
    // manager adds no work to the render thread's ticks.
    if (manager->mActive.GetCount() == 0 && !fade.mbBlackFill && !anyFlag)
        return 1;
    OverlayDrawSink* sink = frame.BeginOverlayPass(fade.mbBlackFill, fade.mBlackAlpha);
    bool ownerDrawn = false;
    EntryList leaving;
    OverlayEntry* next = nullptr;
    for (OverlayEntry* entry = manager->mActive.GetHead(); entry != nullptr; entry = next)
    {
        next = EntryList::Next(entry);
        OverlayInstance& instance = *entry->mpInstance;
        CommandList commands;
        if (entry->mbCommandsWaiting.load(std::memory_order_acquire))
        {
            manager->mCommandLock.Enter();
            ScopedLock guard(&manager->mCommandLock);
            commands = entry->mCommands.TakeAll();
            entry->mbCommandsWaiting.store(false, std::memory_order_relaxed);
        }
        // Commands asked for while a later frame was built go back for that frame's pass.
        if (CommandList later = commands.TakeAfter(passFrame); later.mpFirst != nullptr)
        {
            manager->mCommandLock.Enter();
            ScopedLock guard(&manager->mCommandLock);
            entry->mCommands.Prepend(later);
            entry->mbCommandsWaiting.store(true, std::memory_order_release);
        }
        bool owner = entry->mName == manager->mFadeOwner && !manager->mbOwnerReturned;
        const bool fadeStarted = RunCommands(*manager, *entry, commands, owner);
        owner = owner || fadeStarted;
        if (hitch && entry->mHitchDuration > kNoHitch)
            instance.Bump(entry->mHitchDuration);
        float objectAlpha = 1.0f;
        float backgroundAlpha = 0.0f;
        if (owner)
        {
            ownerDrawn = true;
            if (fade.mbBlack || fadeStarted)
            {
                objectAlpha = 0.0f;
                if (fade.mbFinished)
                {
                    instance.Reset();
                    manager->mFadeOwner = Symbol();
                }
            }
            else if (passState == eFade_OwnerIn || passState == eFade_OwnerOut)
                objectAlpha = manager->mFadeLevel;
            else
                objectAlpha = 1.0f;
            backgroundAlpha = objectAlpha;
        }
        if (sink != nullptr)
            instance.Draw(*sink, dt, objectAlpha, backgroundAlpha);
        if (!(entry->mHitchDuration > 0.0f) && !instance.IsAlive())
        {
            // An owner that leaves while fading out gives up the fade: the next show of it fades again.
            if (entry->mName == manager->mFadeOwner &&
                (manager->mFadeState == eFade_OwnerOut || manager->mFadeState == eFade_FromBlack))
                manager->mbOwnerReturned = true;
            manager->mActive.Remove(entry);
            leaving.AddTail(entry);
        }
    }
    if (leaving.GetCount() != 0)
    {
        manager->mReturnedLock.Enter();
        ScopedLock guard(&manager->mReturnedLock);
        manager->mReturned.AppendList(leaving);
        manager->mReturnedCount.store(manager->mReturned.GetCount(), std::memory_order_release);
    }
    frame.AddDeviceOverlay(anyFlag);
    return ownerDrawn ? 2 : 1;
}

bool OverlayManager::IsRenderSideBusy()
{
    const OverlayManagerState* manager = gOverlayManager;
    return manager != nullptr && (manager->mActive.GetCount() != 0 || manager->mFadeState != eFade_Idle);
}

bool OverlayManager::IsRenderSideQuiet()
{
    const OverlayManagerState* manager = gOverlayManager;
    return manager == nullptr ||
           (manager->mToRenderCount.load(std::memory_order_acquire) == 0 && manager->mActive.GetCount() == 0 &&
            manager->mFadeState == eFade_Idle && manager->mDeviceOverlayFlags.load(std::memory_order_acquire) == 0);
}

bool OverlayManager::GetState(State& state)
{
    OverlayManagerState* manager = gOverlayManager;
    if (manager == nullptr)
        return false;
    state.mFadeOwner = manager->mFadeOwner;
    state.mFadeState = manager->mFadeState;
    state.mFadeLevel = manager->mFadeLevel;
    state.mFadeRate = manager->mFadeRate;
    state.mEntryCount = manager->mEntryCount;
    state.mListCounts[0] = manager->mIdle.GetCount();
    state.mListCounts[1] = manager->mToRender.GetCount();
    state.mListCounts[2] = manager->mActive.GetCount();
    state.mListCounts[3] = manager->mReturned.GetCount();
    state.mDeviceOverlayFlags = manager->mDeviceOverlayFlags.load(std::memory_order_acquire);
    return true;
}
