#pragma once

// What the root location "<>" answered for bare names (the concrete location that holds a name, or
// none), remembered until something that could change an answer happens. Without it every lookup
// asks each mounted location in turn, so its cost grows with what is mounted.
//
// Every change that can move a name reports itself through NoteResourceNamesChanged: mapping and
// unmapping a location (priority changes are an unmap and a map), enabling, disabling and deleting
// one, making or dropping the root, and a location kind's own changes to the names it holds (a
// folder's create, delete, rename and refresh; an archive opened). Each report starts a new
// generation, and nothing remembered in an older one is answered again. Only trees whose every
// location reports its changes (ResourceLogicalLocation::ReportsNameChanges) are remembered; a tree
// with another kind in it is asked every time, as before.

#include "core/object/Ptr.h"
#include "core/text/Symbol.h"

class ResourceConcreteLocation;
class ResourceLogicalLocation;

// Call after the change is complete, so that a lookup that saw the old state is never remembered
// as an answer of the new generation.
void NoteResourceNamesChanged();

// root->LocateResource(name), remembered for the current generation when the tree allows it.
// Thread-safe.
Ptr<ResourceConcreteLocation> LocateThroughRootNameCache(const Ptr<ResourceLogicalLocation>& root, const Symbol& name);
