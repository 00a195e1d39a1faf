#include "address/ResourceAddress.h"

#include "meta/MetaDescriptionTables.h"
#include "meta/MetaTypeDescriber.h"

namespace
{
// Only what a container needs to hold addresses: the name, the size and the object functions.
void DescribeResourceAddress(MetaClassDescription* d)
{
    BeginDescription<ResourceAddress>(d, "ResourceAddress");
}
} // namespace

META_DESCRIPTION_GETTER(ResourceAddress, &DescribeResourceAddress)
