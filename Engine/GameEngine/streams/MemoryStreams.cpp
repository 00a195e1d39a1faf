#include "streams/MemoryStreams.h"

#include "address/ResourceAddress.h"
#include "core/text/Symbol.h"
#include "streams/CachePageAllocator.h"
#include "streams/DataStreamBuffer.h"
#include "streams/DataStreamCached.h"
#include "streams/DataStreamMemory.h"
#include "streams/DataStreamNull.h"

Ptr<DataStream> CreateNamedNullStream(Symbol name)
{
    return DataStreamNull::Create(ResourceAddress(name, ResourceAddress::eScheme_Memory));
}

Ptr<DataStream> CreateNamedMemoryStream(Symbol name, uint64_t pageSize, VHAllocator* allocator)
{
    return DataStreamMemory::Create(ResourceAddress(name, ResourceAddress::eScheme_Memory), pageSize, allocator);
}

Ptr<DataStream> CreateNamedMemoryStream(Symbol name, VHAllocator* allocator)
{
    return CreateNamedMemoryStream(name, DataStreamMemory::kDefaultPageSize, allocator);
}

Ptr<DataStream> CreateMemoryStream(const ResourceAddress& address, uint64_t pageSize, VHAllocator* allocator)
{
    return DataStreamMemory::Create(address, pageSize, allocator);
}

Ptr<DataStream> CreateMemoryStream(const ResourceAddress& address, VHAllocator* allocator)
{
    return DataStreamMemory::Create(address, DataStreamMemory::kDefaultPageSize, allocator);
}

Ptr<DataStream> CreateNamedBufferStream(Symbol name, void* data, uint64_t size)
{
    return CreateBufferStream(ResourceAddress(name, ResourceAddress::eScheme_Memory), data, size);
}

Ptr<DataStream> CreateBufferStream(const ResourceAddress& address, void* data, uint64_t size)
{
    return DataStreamBuffer::Create(address, data, size);
}

Ptr<DataStream> LoadStreamIntoMemory(const Ptr<DataStream>& source)
{
    if (!source)
        return nullptr;
    const uint64_t size = source->GetSize();
    if (size == 0)
        return DataStreamNull::Create(source->GetAddress());
    Ptr<DataStream> memory =
        DataStreamMemory::Create(source->GetAddress(), CachePageAllocator::kPageSize, CachePageAllocator::Get());
    if (!memory)
        return nullptr;
    // A copy that stopped short would be a partial object reported as whole.
    if (source->CopyToStream(memory, 0, 0, size) != size)
        return nullptr;
    return memory;
}

Ptr<DataStream> CreateCachedStream(const WeakPtr<DataStream>& cache, const Ptr<DataStream>& source)
{
    if (!source)
        return nullptr;
    if (cache.Get() == nullptr)
        return source;
    return DataStreamCached::Create(cache, source, 0, 0);
}
