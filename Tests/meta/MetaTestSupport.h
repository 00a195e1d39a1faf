#pragma once

#include "meta/MetaRegistration.h"

// Builds what start-up builds for the reflection layer; harmless to repeat (and needed again after
// a test has shut the descriptions down).
inline void StartMetaTypes()
{
    RegisterIntrinsicMetaTypes();
    RegisterCoreValueMetaTypes();
}
