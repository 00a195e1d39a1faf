#include "address/ResourceConcreteLocation.h"
#include "animation/Animation.h"
#include "properties/PropertyFileIO.h"
#include "properties/PropertySet.h"

bool Animation::RegisterModuleProps(const Ptr<ResourceConcreteLocation>& location)
{
    PropertySet empty;
    return WritePropertySetToLocation(location, String("module_animation.prop"), empty);
}
