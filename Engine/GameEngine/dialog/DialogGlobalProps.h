#pragma once

// The two property sets of the legacy dialogs.
//
// The global set: a plain set from the property-set pool, made on the first request and reached
// through a handle of an anonymous object-cache record. Engine shutdown destroys it; handles kept
// past that find an empty record.
//
// The runtime state set "runtime_dialog_logic.prop": an in-memory set of the object cache (a
// runtime set, so save games carry it) holding one embedded set per dialog element with runtime
// state, keyed by the element instance's name. Found or made whenever it is asked for, except while
// a DialogRuntimePropsScope lives; the record found last answers again, without a lookup, while
// the object cache has not changed since (its change count) and the record still holds its set.
//
// Main thread only.

#include "properties/PropertySet.h"
#include "resources/Handle.h"

// The global set, made when missing; an empty handle when it cannot be made.
Handle<PropertySet> GetDialogGlobalProps();
// Every key, parent and child of the global set goes, when the set exists.
void ClearDialogGlobalProps();
// Destroys the global set and gives its block back to the pool; the next request makes a new one.
void DestroyDialogGlobalProps();
// Whether the global set exists now (it is made only on request).
bool HasDialogGlobalProps();

// The name of the runtime state set.
inline constexpr const char* kDialogRuntimePropsName = "runtime_dialog_logic.prop";
// The runtime state set, found or made in the object cache.
Handle<PropertySet> GetDialogRuntimeProps();
// The runtime state set itself, as GetDialogRuntimeProps finds it, for a use that ends before
// anything may release it (no script runs meanwhile); null when it cannot be had.
PropertySet* GetDialogRuntimePropsObject();
// Empties the runtime state set: every key, its parents and its embedded sets.
void ClearDialogRuntimeState();
// While one lives, the runtime state set is the one found when it began (on its thread; nested
// scopes share the outermost one's). For a burst of item state queries, such as offering a
// branch's choices: they run no scripts of their own, so nothing makes the set again under them,
// and each query is spared the object cache's lookup.
class DialogRuntimePropsScope
{
public:
    DialogRuntimePropsScope();
    ~DialogRuntimePropsScope();
    DialogRuntimePropsScope(const DialogRuntimePropsScope&) = delete;
    DialogRuntimePropsScope& operator=(const DialogRuntimePropsScope&) = delete;

private:
    Handle<PropertySet> mhRuntime;
};
// Keeps the runtime state set from being purged from the cache (it survives an in-place restart
// while cached).
void PinDialogRuntimeProps();
