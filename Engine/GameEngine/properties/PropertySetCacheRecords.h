#pragma once

// The object-cache records of embedded property sets: a set stored in a key of a cached resource's
// set is listed in the object cache under a name made from its owner's, so that handles can name
// it; the listing is reset (never deleted: the owner frees the set) when the set leaves its owner.

#include "core/text/Symbol.h"

class HandleObjectInfo;
class PropertySet;

// Lists the set under the name; answers its record (null without a cache or when listing failed).
HandleObjectInfo* RegisterEmbeddedSetRecord(Symbol name, PropertySet* pSet);
// The set is going away: its record lets go of it. Null is ignored.
void ResetEmbeddedSetRecord(HandleObjectInfo* pRecord);
