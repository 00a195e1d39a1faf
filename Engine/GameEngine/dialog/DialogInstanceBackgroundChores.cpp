// The background chores a dialog instance plays for its dialogs, branches and items: one
// controller per chore name, at the priority of the latest requester still holding it.

#include <vector>

#include "chore/Chore.h"
#include "chore/ChoreFadeTime.h"
#include "chore/ChoreInst.h"
#include "core/diag/Diagnostics.h"
#include "dialog/DialogInstance.h"
#include "dialog/DialogManager.h"
#include "playback/PlaybackController.h"

namespace
{
// The fade a background chore gets: the default, when the chore asks to fade.
float BackgroundChoreFade(const Chore& chore)
{
    return chore.mFlags.Test(Chore::eFlag_BackgroundFade) ? GetDefaultChoreFadeTime() : 0.0f;
}
} // namespace

bool DialogInstance::HasBackgroundChore(Symbol name) const
{
    return mBGChores.find(name) != mBGChores.end();
}

const DialogInstance::BGChoreState* DialogInstance::FindBackgroundChore(Symbol name) const
{
    auto found = mBGChores.find(name);
    return found != mBGChores.end() ? &found->second : nullptr;
}

void DialogInstance::PlayBackgroundChore(Symbol name, int32_t priority)
{
    auto found = mBGChores.find(name);
    if (found != mBGChores.end())
    {
        if (found->second.mChorePBC)
            found->second.mChorePBC->SetPriority(priority);
        found->second.mPriorityStack.Push(priority);
        return;
    }
    BGChoreState& state = mBGChores[name];
    state.mPriorityStack.Push(priority);
    Chore* chore = Handle<Chore>::HandleFromName(name).GetObject();
    if (chore == nullptr)
        return;
    const float fade = BackgroundChoreFade(*chore);
    // The line players tag what this chore speaks with the instance's id.
    DialogManager::Get().SetChoreCreatorID(mInstanceID.mID);
    state.mChorePBC = Ptr<PlaybackController>(PlaybackController::New());
    if (state.mChorePBC)
    {
        Ptr<ChoreInst> instance;
        chore->CreateInstance(instance, nullptr, priority, nullptr, state.mChorePBC);
        if (chore->mFlags.Test(Chore::eFlag_BackgroundLoop))
            state.mChorePBC->mFlags.Set(PlaybackController::eController_Looping);
        else
            state.mChorePBC->mFlags.Clear(PlaybackController::eController_Looping);
    }
    DialogManager::Get().SetChoreCreatorID(-1);
    if (!state.mChorePBC)
        return;
    if (fade > 0.0f)
        state.mChorePBC->FadeIn(fade, 0);
    else
        state.mChorePBC->Play();
}

void DialogInstance::ReleaseBackgroundChore(Symbol name)
{
    auto found = mBGChores.find(name);
    if (found == mBGChores.end())
        return;
    BGChoreState& state = found->second;
    if (state.mPriorityStack.GetSize() > 0)
        --state.mPriorityStack.mSize;
    if (state.mPriorityStack.GetSize() > 0)
    {
        if (state.mChorePBC)
            state.mChorePBC->SetPriority(state.mPriorityStack[state.mPriorityStack.GetSize() - 1]);
        return;
    }
    if (state.mChorePBC)
    {
        Chore* chore = Handle<Chore>::HandleFromName(name).GetObject();
        const float fade = chore != nullptr ? BackgroundChoreFade(*chore) : 0.0f;
        if (fade > 0.0f)
            state.mChorePBC->FadeOut(fade, 0);
        else
            state.mChorePBC->Kill();
    }
    mBGChores.erase(found);
}

void DialogInstance::ReleaseAllBackgroundChores()
{
    std::vector<Symbol> names;
    for (const auto& entry : mBGChores)
        names.push_back(entry.first);
    for (Symbol name : names)
    {
        EngineLog(LogLevel::Ordinary, nullptr, "%s\n", name.AsString());
        ReleaseBackgroundChore(name);
    }
}
