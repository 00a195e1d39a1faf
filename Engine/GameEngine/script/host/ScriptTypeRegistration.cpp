#include "script/host/ScriptTypeRegistration.h"

#include "meta/MetaTypeRegistration.h"
#include "script/lua/LanguageResProxy.h"

namespace
{
const MetaRegistrationRow kScriptTypeGetters[] = {
    {70, &DescribeMetaType<LanguageResProxy>},
};
} // namespace

void ContributeScriptMetaTypes()
{
    ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, kScriptTypeGetters);
}

void RegisterScriptTypes()
{
    ContributeScriptMetaTypes();
    RegisterMetaTypes();
}
