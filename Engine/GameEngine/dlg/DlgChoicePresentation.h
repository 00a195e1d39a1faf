#pragma once

// How a choice is shown: its display text and icon are keys of the choice's user props, inherited
// from the shared presentation property set. A project may give that set a parent of its own
// through the preference "Choice Presentation Properties".

#include "properties/PropertySet.h"

// The shared presentation set ("module_dlg_choice_presentation.prop"), by name; it may be unloaded.
Handle<PropertySet> GetChoicePresentationProps();
// Told of the preference's value: when it names a loaded set, that set becomes the presentation
// set's only parent; otherwise nothing changes.
void OnChoicePresentationPropsChanged(const Handle<PropertySet>& preference);
