#pragma once

// Serialising a dialog object through the description of its concrete class (known from the
// object itself), without a block around it.

#include "meta/MetaClassDescription.h"

class MetaStream;

// Operation 74 of the type (or the member-wise default) on the whole object.
int32_t SerializeDescribedObject(MetaStream& stream, MetaClassDescription* pType, void* pWhole);
// Operation 75 of the type (or the default); true when it succeeded.
bool SerializeCompleteDescribedObject(MetaStream& stream, MetaClassDescription* pType, void* pWhole);
