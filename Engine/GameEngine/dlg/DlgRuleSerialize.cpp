#include "dlg/DlgRuleSerialize.h"

#include "meta/MetaOperations.h"
#include "scene/logic/Rules.h"
#include "streams/MetaStreamSerializeDefault.h"

int32_t SerializeRule(MetaStream* stream, Rule* rule)
{
    if (stream == nullptr || rule == nullptr)
        return eMetaOp_Fail;
    MetaClassDescription* type = GetMetaClassDescription<Rule>();
    return GetSerializeOperation(type)(rule, type, nullptr, stream);
}

int32_t SerializeRuleComplete(MetaStream* stream, Rule* rule)
{
    if (stream == nullptr || rule == nullptr)
        return eMetaOp_Fail;
    MetaClassDescription* type = GetMetaClassDescription<Rule>();
    return GetSerializeCompleteOperation(type)(rule, type, nullptr, stream);
}
