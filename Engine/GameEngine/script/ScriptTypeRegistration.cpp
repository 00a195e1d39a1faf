#include "script/ScriptTypeRegistration.h"

#include "meta/MetaTypeRegistration.h"
#include "script/LanguageResProxy.h"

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
