#pragma once

// The "chore" stream: the chore's members, its resource records (each followed by its embedded
// object, when it has one) and its agent records. Reading checks every count against the bytes
// left, rebuilds the cut list and the cuts' base chores, links clip resources and drops agent
// resource indices that point outside the chore. Read and write run the same steps.

#include <cstdint>

#include "meta/MetaFwd.h"

class Chore;
class MetaStream;

class ChoreStream
{
public:
    // Operation 74 of Chore and of ChoreResource (user data: the MetaStream).
    static MetaOperationFn SerializeChore;
    static MetaOperationFn SerializeResource;

    // Fewest stored bytes of one resource and one agent record: counts claiming more records than
    // could fit in the bytes left are refused before anything is reserved.
    static constexpr uint32_t kMinResourceBytes = 16;
    static constexpr uint32_t kMinAgentBytes = 12;

private:
    static int32_t SerializeChoreParts(Chore& chore, MetaClassDescription* pType, MetaMemberDescription* pMember,
                                       MetaStream& stream);
};
