// Descriptions of SaveGame ("save": stored member by member; naming it changes nothing) and of its
// agent records, with the array of them and the typed handles of the record.

#include <cstddef>

#include "animation/HandleMixer.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "meta/MetaTypeRegistration.h"
#include "resources/HandleTypeSupport.h"
#include "save/SaveContainers.h"
#include "save/SaveGame.h"
#include "save/SaveRecordTypes.h"
#include "streams/MetaStreamSerializeDefault.h"

namespace
{
// A save record takes the name of its bundle entry without keeping it.
int32_t SaveGameKeepsNoName(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return 1;
}

void DescribeSaveGameAgentInfo(MetaClassDescription* d)
{
    using Info = SaveGame::AgentInfo;
    static MetaMemberDescription sMembers[7];
    BeginDescription<Info>(d, "SaveGame::AgentInfo");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(d, sMembers,
                  {
                      {"mAgentName", offsetof(Info, mAgentName), &GetMetaClassDescription<Symbol>},
                      {"mSceneName", offsetof(Info, mSceneName), &GetMetaClassDescription<Symbol>},
                      {"mPosition", offsetof(Info, mPosition), &GetMetaClassDescription<Vector3>},
                      {"mQuaternion", offsetof(Info, mQuaternion), &GetMetaClassDescription<Quaternion>},
                      {"mbAttached", offsetof(Info, mbAttached), &GetMetaClassDescription<bool>},
                      {"mAttachedToAgent", offsetof(Info, mAttachedToAgent), &GetMetaClassDescription<Symbol>},
                      {"mAttachedToNode", offsetof(Info, mAttachedToNode), &GetMetaClassDescription<Symbol>},
                  });
#pragma GCC diagnostic pop
}

void DescribeSaveGame(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[4];
    static MetaOperationDescription sOperations[2];
    BeginDescription<SaveGame>(d, "SaveGame");
    d->mpExt = "save";
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(
        d, sMembers,
        {
            {"mLuaDoFile", offsetof(SaveGame, mLuaDoFile), &GetMetaClassDescription<String>},
            {"mAgentInfo", offsetof(SaveGame, mAgentInfo), &GetMetaClassDescription<DCArray<SaveGame::AgentInfo>>},
            {"mRuntimePropNames", offsetof(SaveGame, mRuntimePropNames), &GetMetaClassDescription<Set<Symbol>>},
            {"mEnabledDynamicSets", offsetof(SaveGame, mEnabledDynamicSets), &GetMetaClassDescription<Set<Symbol>>},
        });
#pragma GCC diagnostic pop
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_Serialize, &MetaOperation_SerializeDefault, nullptr},
                         {eMetaOpId_SetObjectName, &SaveGameKeepsNoName, nullptr},
                     });
}

// The save's handle is a mixed resource handle: operation 7 with the handle types.
void DescribeSaveGameHandleTypes()
{
    GetMetaClassDescription<Handle<SaveGame>>();
    RegisterCreateAnimMixerOp<SaveGame>();
}

constexpr int32_t kSaveGameHandlePosition = 1;
const MetaRegistrationRow kSaveGameGroups[] = {
    {kSaveGameHandlePosition, &DescribeSaveGameHandleTypes},
};
} // namespace

META_DESCRIPTION_GETTER(SaveGame::AgentInfo, &DescribeSaveGameAgentInfo)
META_DESCRIPTION_GETTER(SaveGame, &DescribeSaveGame)

void RegisterSaveRecordTypes()
{
    RegisterSaveContainers();
    GetMetaClassDescription<SaveGame::AgentInfo>();
    GetMetaClassDescription<SaveGame>();
    GetMetaClassDescription<Handle<SaveGame>>();
    ContributeMetaRegistrationRows(MetaRegistrationStage::GroupRegistrars, kSaveGameGroups);
    RegisterMetaTypes();
}
