#include "language/LineDescriptionSupport.h"

#include "meta/MetaOperations.h"

void AddLineFlagNames(MetaMemberDescription& member, MetaEnumDescription* records, size_t count)
{
    for (size_t i = 0; i < count && i < kLineFlagNameCount; ++i)
    {
        records[i] = MetaEnumDescription();
        records[i].mpEnumName = kLineFlagNames[i].mpName;
        records[i].mEnumIntValue = static_cast<int32_t>(kLineFlagNames[i].mBit);
        member.AddEnumValue(&records[i]);
    }
}

void* NewNoLine()
{
    return nullptr;
}

void DeleteNoLine(void*) {}

int32_t LineAnswersSuccess(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}
