#include "resources/framer/ResourceFramer.h"

#include "meta/MetaDescriptionTables.h"
#include "meta/MetaTypeDescriber.h"

namespace
{
// Only the class and its object functions: no member is described.
void DescribeConfiguration(MetaClassDescription* d)
{
    BeginDescription<ResourceFramer::ResourceLocationConfiguration>(d, "ResourceFramer::ResourceLocationConfiguration");
}
} // namespace

META_DESCRIPTION_GETTER(ResourceFramer::ResourceLocationConfiguration, &DescribeConfiguration)
