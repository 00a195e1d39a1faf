#include "resources/DependencyLoader.h"

#include "core/diag/Diagnostics.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "streams/MetaStream.h"
#include "streams/MetaStreamSerializeDefault.h"

namespace
{
constexpr uint32_t kDependencyLoaderFlags = 0x100000;

int32_t DependencyLoaderSerialize(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* stream = static_cast<MetaStream*>(pUserData);
    auto* loader = static_cast<DependencyLoader<1>*>(pObj);
    if (loader == nullptr || stream == nullptr)
        return eMetaOp_Fail;
    MetaClassDescription* listType = GetMetaClassDescription<DCArray<String>>();
    bool present = loader->Get() != nullptr;
    stream->SerializeBool(&present);
    if (!present)
    {
        if (stream->IsRead())
            loader->Reset();
        return eMetaOp_Succeed;
    }
    Symbol typeName = listType->GetNameSymbol();
    stream->SerializeSymbol(&typeName);
    if (stream->IsRead())
    {
        if (typeName != listType->GetNameSymbol())
            return RefuseDataWith(eMetaOp_Fail, "DependencyLoader", "the dependency list is not a DCArray<String>");
        if (loader->GetOrCreate() == nullptr)
            return eMetaOp_OutOfMemory;
    }
    DCArray<String>* list = loader->Get();
    const int token = stream->BeginAnonObject(list);
    const int32_t result = GetSerializeOperation(listType)(list, listType, nullptr, stream);
    stream->EndAnonObject(token);
    return result;
}

int32_t DependencyLoaderDeleteList(void* pObj, MetaClassDescription*, MetaMemberDescription*, void*)
{
    if (pObj != nullptr)
        static_cast<DependencyLoader<1>*>(pObj)->Reset();
    return eMetaOp_Succeed;
}

void DescribeDependencyLoader(MetaClassDescription* d)
{
    static MetaOperationDescription sOperations[2];
    BeginDescription<DependencyLoader<1>>(d, "DependencyLoader<1>", kDependencyLoaderFlags);
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_Serialize, &DependencyLoaderSerialize, nullptr},
                         {59, &DependencyLoaderDeleteList, nullptr},
                     });
}
} // namespace

META_DESCRIPTION_GETTER(DependencyLoader<1>, &DescribeDependencyLoader)
