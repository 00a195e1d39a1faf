#include "language/DialogModuleDefaults.h"

#include "address/ResourceConcreteLocation.h"
#include "dlg/Dlg.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertyFileIO.h"
#include "properties/PropertySet.h"

void WriteDialogModuleDefaults(PropertySet& props)
{
    props.SetKeyValue(Symbol("Dialog Resource"), Handle<Dlg>());
    props.SetKeyValue(Symbol("Dialog Name"), String("default"));
    props.SetKeyValue(Symbol("Dialog Branch"), String());
}

bool RegisterDialogModule(const Ptr<ResourceConcreteLocation>& location)
{
    PropertySet module;
    WriteDialogModuleDefaults(module);
    return WritePropertySetToLocation(location, String(GetModulePropertyFileRow(ModuleId::Dialog).mpFileName), module);
}
