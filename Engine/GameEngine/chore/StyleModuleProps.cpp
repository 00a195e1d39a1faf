#include "address/ResourceConcreteLocation.h"
#include "animation/AnimOrChore.h"
#include "chore/Style.h"
#include "chore/StyleSwitches.h"
#include "properties/EnginePropertyKeys.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertyFileIO.h"
#include "properties/PropertySet.h"

namespace
{
// In the order the file creates them (after the slots' keys).
const Symbol* const kStyleUserIdleKeys[] = {
    &PropertyKeys::UserIdle1, &PropertyKeys::UserIdle2, &PropertyKeys::UserIdle3,
    &PropertyKeys::UserIdle4, &PropertyKeys::UserIdle5,
};
const Symbol* const kStyleIdlePropsKeys[] = {
    &PropertyKeys::StyleIdleProps1, &PropertyKeys::StyleIdleProps2, &PropertyKeys::StyleIdleProps3,
    &PropertyKeys::StyleIdleProps4, &PropertyKeys::StyleIdleProps5,
};
} // namespace

bool Style::CreateModuleProps(const Ptr<ResourceConcreteLocation>& location)
{
    PropertySet module;
    module.SetKeyValue(PropertyKeys::StyleIdlesOn, false);
    for (const Symbol* key : kStyleSlotKeys)
        module.SetKeyValue(*key, String());
    module.SetKeyValue(PropertyKeys::StyleBaseIdle, AnimOrChore());
    for (const Symbol* key : kStyleUserIdleKeys)
        module.SetKeyValue(*key, String());
    for (const Symbol* key : kStyleIdlePropsKeys)
        module.CreateKey(*key, GetMetaClassDescription<PropertySet>());
    return WritePropertySetToLocation(location, String(GetModulePropertyFileRow(ModuleId::Style).mpFileName), module);
}

String Style::GetIdlesPropName(const String& guideName)
{
    String name = guideName.BaseName();
    name.append("-IDLES.");
    name.append(GetMetaClassDescription<PropertySet>()->mpExt);
    return name;
}
