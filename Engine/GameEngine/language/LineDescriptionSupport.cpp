#include "language/LineDescriptionSupport.h"

#include "core/diag/Diagnostics.h"
#include "meta/MetaOperations.h"
#include "resources/ResourceInfoRequest.h"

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

int32_t AnswerLineResourceInfo(ResourceInfoRequest& request, void* pLine, const char* pTypeName)
{
    request.mbResult = pLine != nullptr;
    if (pLine == nullptr)
    {
        EngineLog(LogLevel::Ordinary, nullptr, "%s: no language database holds %s\n", pTypeName,
                  request.mName.AsString());
        return eMetaOp_Fail;
    }
    if (request.mMode == ResourceInfoRequest::eMode_Read)
    {
        request.mpObject = pLine;
        request.mSize = 0;
    }
    return eMetaOp_Succeed;
}
