// STAND-IN playback controllers (see the header); replaced with the animation subsystem.

#include "script/PlaybackControllerStandIn.h"

#include "meta/MetaClassDescription.h"

namespace {

LinkedList<PlaybackController> gControllers;

} // namespace

PlaybackController::PlaybackController(Symbol name, Scene* scene) : mName(name), mpScene(scene)
{
    gControllers.AddTail(this);
}

PlaybackController::~PlaybackController()
{
    gControllers.Remove(this);
}

void PlaybackController::FireEndCallbacks()
{
    PlaybackController* self = this;
    mEndCallbacks.Call(&self, GetMetaClassDescription<PlaybackController*>());
}

void PlaybackController::FlushDeleted()
{
    for (PlaybackController* controller = gControllers.GetHead(); controller != nullptr;)
    {
        PlaybackController* next = LinkedList<PlaybackController>::Next(controller);
        if (controller->mRefCount.load() <= 0)
            delete controller;
        controller = next;
    }
}

int PlaybackController::CountControllers()
{
    return gControllers.GetCount();
}

void PtrModifyRefCount(PlaybackController* controller, int delta)
{
    controller->mRefCount.fetch_add(delta);
}
