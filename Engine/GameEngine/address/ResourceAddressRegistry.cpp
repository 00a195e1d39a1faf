// The registry of interned addresses: one ordered set under one lock. Elements are never removed
// while the process runs, so the pointers handed out stay valid.

#include "address/ResourceAddress.h"

#include "core/memory/StdAllocator.h"
#include "os/CriticalSection.h"

#include <new>
#include <set>
#include <vector>

namespace
{
using AddressSet = std::set<ResourceAddress, std::less<ResourceAddress>, StdAllocator<ResourceAddress>>;

struct AddressRegistry
{
    CriticalSection mLock;
    AddressSet mSet;
    // Elements taken out at shutdown: still alive (pointers to them stay valid), no longer in the
    // ordered set, whose order their cleared parents would break.
    std::vector<AddressSet::node_type> mRetired;
};

// Built on first use and kept to process exit (addresses interned by static objects stay valid).
AddressRegistry& GetRegistry()
{
    static AddressRegistry* sRegistry = new AddressRegistry();
    return *sRegistry;
}
} // namespace

const ResourceAddress* ResourceAddress::Intern(const ResourceAddress& address)
{
    AddressRegistry& registry = GetRegistry();
    registry.mLock.Enter();
    const ResourceAddress* result = &sEmpty;
    try
    {
        result = &*registry.mSet.insert(address).first;
    }
    catch (const std::exception&)
    {
        // Out of memory: the shared empty address stands in.
    }
    registry.mLock.Leave();
    return result;
}

void ResourceAddress::InitializeRegistry()
{
    GetRegistry();
}

void ResourceAddress::ShutdownRegistry()
{
    AddressRegistry& registry = GetRegistry();
    registry.mLock.Enter();
    // Every element leaves the ordered set as a node that stays allocated, so pointers handed out
    // stay valid; an engine restart interns anew into the empty set.
    try
    {
        registry.mRetired.reserve(registry.mRetired.size() + registry.mSet.size());
        while (!registry.mSet.empty())
        {
            registry.mRetired.push_back(registry.mSet.extract(registry.mSet.begin()));
            registry.mRetired.back().value().mpParent = nullptr;
        }
    }
    catch (const std::exception&)
    {
        // Could not reserve: the elements stay in the set with their parents.
    }
    registry.mLock.Leave();
}
