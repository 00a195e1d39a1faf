#pragma once

// The stream operations of PropertySet (registered on its description) and the helpers other
// subsystems use to read and write sets inside their own streams.

#include <cstdint>

#include "meta/MetaFwd.h"

class MetaStream;
class PropertySet;

struct PropertySetOperations
{
    static MetaOperationFn Serialize;         // 74: the stored form (see the .cpp)
    static MetaOperationFn SerializeComplete; // 75: the default, then relinking and key finishing
    static MetaOperationFn SetObjectName;     // 22: nothing to do
    static MetaOperationFn PreloadReferences; // 54: every key value's own preload
};

// User data of eMetaOpId_FinishLoadKey, run on every key value after a read.
struct PropertySetFinishLoadKey
{
    MetaStream* mpStream;
    PropertySet* mpSet;
};

// Runs FinishLoadKey on every key value; false when one of them failed (types without it count as
// done).
bool FinishLoadKeys(PropertySet& set, MetaStream* pStream);

// The set's Serialize operation through the stream (writing or reading, as the stream is).
int32_t SerializePropertySet(MetaStream* pStream, PropertySet& set);
