#pragma once

// The engine's preferences: the global preferences set filled in layers at start-up (the user's
// "prefs.prop", the project's "project.prop" over every "project_*.prop"), the engine values bound
// to its keys, the user, temporary and disk-cache locations, the saving of the user's preferences,
// and the preference values other subsystems read. The global set itself is the shell's (it
// installs the getter of GetGlobalPrefs). Main thread only.

#include "core/object/Ptr.h"
#include "core/text/String.h"

class PropertySet;
class ResourceConcreteLocation;
class ResourceLogicalLocation;

// "Project Name" of the global preferences (through parents), else of "project_general.prop";
// cached once found (only while a platform object exists). Empty when there is none.
String GetProjectName();
void ClearProjectNameCache();

// Start-up, in this order.
// Maps "<User>" over the platform's user-data folder of the project ("default" without a project
// name) and starts cloud sync unless the folder appears only when written. True.
bool CreateUserLocation();
// Maps "<Temp>" over the platform's temporary folder and asks for the disk-cache folder. True.
bool CreateTempLocations();
// Imports the user's "prefs.prop" into the global preferences, or creates it empty in "<User>/".
// False without a "<User>/" location.
bool LoadUserPrefs();
// Loads "project.prop" (created empty in "<Project>/Properties/" when missing), makes every loadable
// "project_*.prop" of "<Project>" its parent, imports its keys into the global preferences and makes
// it (keys cleared) their parent. The "<Project>" location, null when there is none.
Ptr<ResourceLogicalLocation> LoadProjectProps();
// Binds the engine values to the global preferences (reload false) or re-parents the tool and game
// preference files (reload true); applies the language, the window and subtitle defaults of the
// project, counts the launch and fires every key callback once.
void ApplyPrefs(bool reload);
// The platform's system language, applied to localisation.
void ApplyPlatformLanguage();

// Writes the global preferences to the user's "prefs.prop" asynchronously; false when the
// executable is "autorun.exe" (which never writes preferences) or the save did not start.
bool SavePrefs();

// Timed text: 1.0 and 0.075 without loaded preferences or without the key.
float GetTimedTextMinSeconds();
float GetTimedTextSecondsPerLetter();

// The shell's start and stop of the preferences: the script host's way to save them, and the wait
// for saves in flight.
void StartEnginePrefs();
void StopEnginePrefs();
// The stop without the wait: no new save can be asked for, those in flight go on. Shutdown waits
// for them later (WaitForAsyncSavePrefs), once the event stores' saves are under way too, so that
// the two files' flushes to disk overlap instead of following each other.
void StopEnginePrefsLeavingSavesInFlight();
