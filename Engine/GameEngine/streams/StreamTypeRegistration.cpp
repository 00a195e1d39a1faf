#include "streams/StreamTypeRegistration.h"

#include "address/DateStamp.h"
#include "meta/MetaTypeRegistration.h"
#include "streams/MetaStreamSerializeDefault.h"

namespace
{
const MetaRegistrationRow kRegistrars[] = {
    {1, &RegisterSerializeOperations},
};

const MetaRegistrationRow kGetters[] = {
    {32, &DescribeMetaType<DateStamp>},
};
} // namespace

void ContributeStreamMetaTypes()
{
    ContributeMetaRegistrationRows(MetaRegistrationStage::OperationRegistrars, kRegistrars);
    ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, kGetters);
}

void RegisterStreamMetaTypes()
{
    ContributeStreamMetaTypes();
    RegisterMetaTypes();
}
