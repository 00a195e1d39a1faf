#pragma once

// Operations that a layer above adds to a description built earlier, placed in the operation list
// where they would stand had they been added first. The serialisers of containers and bit sets live
// in the stream layer, so they reach a description after its own fill step has added the family's
// other operations; their place in the list still reads as "serialise first" (a description's
// operations are listed newest first, so these go to the end of the list).

#include <cstddef>

class MetaClassDescription;
struct MetaOperationDescription;

// Links records[0] .. records[count - 1] into the description as though they had been added, in
// that order, before every operation it holds. A record whose id the description already has is
// left out (the first registration of an id wins), so running this twice adds nothing.
void AddOperationsBeforeOthers(MetaClassDescription* pDescription, MetaOperationDescription* pRecords, size_t count);
