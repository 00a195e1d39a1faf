#pragma once

// The switch between the dialog graphs and the legacy dialogs, and the dialog project's settings.
// The switch is read once per process from "dialog_system_info.prop" (key "Dialog System Version":
// 2 is on, anything else or no file is off) unless a project turns it on first; once on it stays
// on, across engine restarts too. The manager exists only when the switch was on at engine start.
// Main thread only.

#include "core/object/Ptr.h"
#include "dlg/DlgSystem.h"
#include "properties/PropertySet.h"
#include "resources/Handle.h"

class ResourceConcreteLocation;

// Turns the dialog graphs on (the script function DlgEnable20System, the project key "Enable Dialog
// System 2.0"); false never turns them off, and says so on the console while they are on.
void EnableDlgSystem(bool on);
// Forgets the cached version, so that the next IsDlgSystemEnabled reads the file again.
void ResetDlgSystemVersion();

// The debugging switch the preferences hand over; it has no effect in the engine. (The choice
// presentation preference goes to OnChoicePresentationPropsChanged.)
void SetDlgDebugging(bool on);
bool GetDlgDebugging();

// Writes "project_dlg.prop" into the location with the four project keys at their defaults (merged
// into a file already there).
bool WriteDlgProjectDefaults(const Ptr<ResourceConcreteLocation>& location);
