// Descriptions of the group definitions and their map:
//
//   type                                 members (stored order)                              ops
//   DlgObjectPropsMap::GroupDefinition   Baseclass_UID::Owner, mGroupCat, mVer, mhProps        4, 74
//   DlgObjectPropsMap                    (an int32 count, then each definition)              74
//
// A map is written sorted by its sets' names (and keeps that order in memory); a definition read
// without an id takes the map's next one.

#include <new>

#include "dlg/DlgDescriptionSupport.h"
#include "dlg/DlgObjectPropsMap.h"
#include "meta/MetaOperations.h"
#include "resources/HandleTypeSupport.h"
#include "streams/MetaStream.h"
#include "streams/MetaStreamSerializeDefault.h"

namespace
{
using DlgGroupDefinition = DlgObjectPropsMap::GroupDefinition;

int32_t DlgGroupDefinitionAnswer(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

int32_t DlgPropsMapSerialize(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* map = static_cast<DlgObjectPropsMap*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (map == nullptr || stream == nullptr)
        return eMetaOp_Fail;
    if (stream->IsRead())
        map->ClearGroupDefinitions();
    else
        map->SortForWriting();
    int32_t count = map->GetNumGroupDefinitions();
    stream->SerializeInt32(&count);
    if (stream->IsRead() && (count < 0 || !stream->CountFits(count, 4)))
        return eMetaOp_Fail;
    MetaClassDescription* type = GetMetaClassDescription<DlgGroupDefinition>();
    for (int32_t i = 0; i < count; ++i)
    {
        DlgGroupDefinition* definition = nullptr;
        if (stream->IsRead())
        {
            // Read into a definition with the defaults (no id): only one stored without an id
            // draws from the map's generator.
            definition = new (std::nothrow) DlgGroupDefinition();
            if (definition == nullptr)
                return eMetaOp_OutOfMemory;
            map->mGroupDefs.Push(Ptr<DlgGroupDefinition>(definition));
        }
        else
        {
            definition = map->GetGroupDefinition(i);
        }
        if (GetSerializeOperation(type)(definition, type, nullptr, stream) != eMetaOp_Succeed)
            return eMetaOp_Fail;
        if (stream->IsRead() && definition->miUniqueID == UID::kInvalidUniqueID)
            definition->miUniqueID = map->GetNextUniqueID(true);
    }
    return eMetaOp_Succeed;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void DescribeDlgGroupDefinition(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[4];
    static MetaOperationDescription sOperations[2];
    BeginDlgDescription<DlgGroupDefinition, UID::Owner>(d, "DlgObjectPropsMap::GroupDefinition",
                                                        MetaClassDescription::eFlag_Flag8);
    AddMemberRows(d, sMembers,
                  {
                      {"Baseclass_UID::Owner", BaseOffset<DlgGroupDefinition, UID::Owner>(),
                       &GetMetaClassDescription<UID::Owner>, kDlgBase},
                      {"mGroupCat", offsetof(DlgGroupDefinition, mGroupCat), &GetMetaClassDescription<int32_t>},
                      {"mVer", offsetof(DlgGroupDefinition, mVer), &GetMetaClassDescription<int32_t>},
                      {"mhProps", offsetof(DlgGroupDefinition, mhProps), &GetMetaClassDescription<Handle<PropertySet>>},
                  });
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_NoName4, &DlgGroupDefinitionAnswer, nullptr},
                         {eMetaOpId_Serialize, &MetaOperation_SerializeDefault, nullptr},
                     });
}

void DescribeDlgObjectPropsMap(MetaClassDescription* d)
{
    static MetaOperationDescription sOperations[1];
    BeginDlgDescription<DlgObjectPropsMap, UID::Generator>(d, "DlgObjectPropsMap", 0);
    AddOperationRows(d, sOperations, {{eMetaOpId_Serialize, &DlgPropsMapSerialize, nullptr}});
}
#pragma GCC diagnostic pop
} // namespace

META_DESCRIPTION_GETTER(DlgObjectPropsMap::GroupDefinition, &DescribeDlgGroupDefinition)
META_DESCRIPTION_GETTER(DlgObjectPropsMap, &DescribeDlgObjectPropsMap)

MetaClassDescription* DlgObjectPropsMap::GroupDefinition::GetMetaClassDescription()
{
    return ::GetMetaClassDescription<DlgObjectPropsMap::GroupDefinition>();
}

MetaClassDescription* DlgObjectPropsMap::GetMetaClassDescription()
{
    return ::GetMetaClassDescription<DlgObjectPropsMap>();
}
