#include "scene/light/AgentStateModule.h"

#include "containers/Map.h"
#include "core/text/String.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertyContainers.h"
#include "properties/PropertyFileIO.h"
#include "properties/PropertySet.h"

void WriteStateModuleDefaults(PropertySet& props)
{
    props.SetKeyValue(Symbol("Current State"), String());
    props.SetKeyValue(Symbol("States"), Map<String, PropertySet>());
}

bool RegisterStateModule(const Ptr<ResourceConcreteLocation>& location)
{
    PropertySet module;
    WriteStateModuleDefaults(module);
    return WritePropertySetToLocation(location, String(GetModulePropertyFileRow(ModuleId::AgentState).mpFileName),
                                      module);
}
