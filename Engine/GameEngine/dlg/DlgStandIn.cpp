// The dialog resource's stand-in description.

#include "dlg/Dlg.h"
#include "resources/ResourceStandInDescription.h"

RESOURCE_STAND_IN_GETTER(Dlg, "dlog", MetaClassDescription::eFlag_Flag8)
