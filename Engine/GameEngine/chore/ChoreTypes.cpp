#include "chore/ChoreTypes.h"

#include "chore/Chore.h"
#include "chore/ChoreAgent.h"
#include "chore/ChoreContainers.h"
#include "chore/ChoreResource.h"
#include "chore/ClipResourceFilter.h"
#include "chore/FilterArea.h"
#include "chore/StringFilter.h"
#include "chore/WalkPath.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaTypeRegistration.h"

namespace
{
const MetaRegistrationRow kChoreRecordGetters[] = {
    {2, &DescribeMetaType<AutoActStatus>},  {20, &DescribeMetaType<ClipResourceFilter>},
    {112, &DescribeMetaType<FilterArea>},   {133, &DescribeMetaType<PerAgentClipResourceFilter>},
    {164, &DescribeMetaType<StringFilter>}, {175, &DescribeMetaType<WalkPath>},
};
} // namespace

void RegisterChoreTypes()
{
    RegisterChoreContainers();
    ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, kChoreRecordGetters);
    GetMetaClassDescription<ChoreResource>();
    GetMetaClassDescription<ChoreAgent>();
    GetMetaClassDescription<Chore>();
    RegisterMetaTypes();
}
