// The type description of PlaybackController: its script-visible members, the script lock and
// unlock operations (a released script object may end the controller) and its name. Controllers
// come from their pool and are never copied.

#include <cstddef>

#include "playback/PlaybackController.h"

#include "core/text/String.h"
#include "meta/MetaDescriptionTables.h"

namespace
{
void* NewPlaybackControllerObject()
{
    return PlaybackController::New();
}

void DeletePlaybackControllerObject(void* pObj)
{
    delete static_cast<PlaybackController*>(pObj);
}

void ConstructPlaybackControllerObject(void* pStorage)
{
    ::new (pStorage) PlaybackController();
}

void CopyPlaybackControllerObject(void*, const void*) {}

void DestroyPlaybackControllerObject(void* pObj)
{
    static_cast<PlaybackController*>(pObj)->~PlaybackController();
}

constexpr MetaObjectFunctions kPlaybackControllerFunctions{
    &NewPlaybackControllerObject,  &DeletePlaybackControllerObject,  &ConstructPlaybackControllerObject,
    &CopyPlaybackControllerObject, &DestroyPlaybackControllerObject, nullptr,
};

int32_t PlaybackControllerScriptLock(void* pObj, MetaClassDescription*, MetaMemberDescription*, void*)
{
    if (pObj != nullptr)
        static_cast<PlaybackController*>(pObj)->ScriptLock();
    return eMetaOp_Succeed;
}

int32_t PlaybackControllerScriptUnlock(void* pObj, MetaClassDescription*, MetaMemberDescription*, void*)
{
    if (pObj != nullptr)
        static_cast<PlaybackController*>(pObj)->ScriptUnlock();
    return eMetaOp_Succeed;
}

int32_t PlaybackControllerGetName(void*, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pUserData != nullptr)
        *static_cast<String*>(pUserData) = "Controller";
    return eMetaOp_Succeed;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void DescribePlaybackController(MetaClassDescription* d)
{
    using PC = PlaybackController;
    static MetaMemberDescription sMembers[10];
    static MetaOperationDescription sOperations[3];
    BeginDescription(d, "PlaybackController", 0, static_cast<int32_t>(sizeof(PC)), &kPlaybackControllerFunctions);
    AddMemberRows(d, sMembers,
                  {
                      {"mName", offsetof(PC, mName), &GetMetaClassDescription<Symbol>},
                      {"mLength", offsetof(PC, mLength), &GetMetaClassDescription<float>},
                      {"mTime", offsetof(PC, mTime), &GetMetaClassDescription<float>},
                      {"mTimeScale", offsetof(PC, mTimeScale), &GetMetaClassDescription<float>},
                      {"mContribution", offsetof(PC, mContribution), &GetMetaClassDescription<float>},
                      {"mSoundVolume", offsetof(PC, mSoundVolume), &GetMetaClassDescription<float>},
                      {"mAdditiveMix", offsetof(PC, mAdditiveMix), &GetMetaClassDescription<float>},
                      {"mFlags", offsetof(PC, mFlags), &GetMetaClassDescription<Flags>},
                      {"mLoops", offsetof(PC, mLoops), &GetMetaClassDescription<int32_t>},
                      {"mPriority", offsetof(PC, mPriority), &GetMetaClassDescription<int32_t>},
                  });
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_ScriptLock, &PlaybackControllerScriptLock, nullptr},
                         {eMetaOpId_ScriptUnlock, &PlaybackControllerScriptUnlock, nullptr},
                         {eMetaOpId_GetName, &PlaybackControllerGetName, nullptr},
                     });
}
#pragma GCC diagnostic pop
} // namespace

META_DESCRIPTION_GETTER(PlaybackController, &DescribePlaybackController)
