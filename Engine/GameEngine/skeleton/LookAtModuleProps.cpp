// The look-at module's property file ("module_procedual_look_at.prop", spelled so): the keys a look
// resource's properties inherit, with their defaults, in the order they are created. The host node
// defaults to the global preferences' "Default LookAt Host Node" when they hold one.

#include "address/ResourceConcreteLocation.h"
#include "properties/GlobalPrefs.h"
#include "properties/PropertyFileIO.h"
#include "properties/PropertySet.h"
#include "skeleton/Procedural_LookAt.h"

namespace
{
constexpr float kMaximumAngleIncrement = 300.0f;

String DefaultHostNode()
{
    Handle<PropertySet> prefs = GetGlobalPrefs();
    PropertySet* set = prefs.GetObject();
    const String* name = set != nullptr ? set->GetKeyValue<String>(Symbol("Default LookAt Host Node")) : nullptr;
    return name != nullptr ? *name : String();
}
} // namespace

bool Procedural_LookAt::CreateModuleProps(const Ptr<ResourceConcreteLocation>& location)
{
    PropertySet module;
    module.SetKeyValue(Symbol("Target Agent"), String());
    module.SetKeyValue(Symbol("Target Agent Node"), String("LookHere"));
    module.SetKeyValue(Symbol("Target Agent Node Offset"), Vector3::Zero);
    module.SetKeyValue(Symbol("Use Private Node"), true);
    module.SetKeyValue(Symbol("Rotate Host Node"), true);
    module.SetKeyValue(Symbol("Maximum Per Second Angle Increment"), kMaximumAngleIncrement);
    module.SetKeyValue(Symbol("X Axis Chore"), AnimOrChore());
    module.SetKeyValue(Symbol("Y Axis Chore"), AnimOrChore());
    Procedural_LookAt_EnumLookAtComputeStage stage;
    stage.mVal = eComputeStage_DialogChore;
    module.SetKeyValue(Symbol("Compute Stage"), stage);
    DCArray<Constraint> windows;
    windows.Push(Constraint());
    module.SetKeyValue(Symbol("Constraints"), windows);
    module.SetKeyValue(Symbol("Host Agent Node"), DefaultHostNode());
    return WritePropertySetToLocation(location, String(kModulePropsName), module);
}
