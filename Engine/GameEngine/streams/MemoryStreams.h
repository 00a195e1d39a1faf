#pragma once

// The factories of the streams held in memory or in front of another stream. Named forms make the
// address (name, "memory"); the others keep the address they are given.

#include "core/object/Ptr.h"
#include "core/object/WeakPtr.h"

#include <cstdint>

class DataStream;
class ResourceAddress;
class Symbol;
class VHAllocator;

Ptr<DataStream> CreateNamedNullStream(Symbol name);
Ptr<DataStream> CreateNamedMemoryStream(Symbol name, uint64_t pageSize, VHAllocator* allocator);
Ptr<DataStream> CreateNamedMemoryStream(Symbol name, VHAllocator* allocator);
Ptr<DataStream> CreateMemoryStream(const ResourceAddress& address, uint64_t pageSize, VHAllocator* allocator);
Ptr<DataStream> CreateMemoryStream(const ResourceAddress& address, VHAllocator* allocator);
Ptr<DataStream> CreateNamedBufferStream(Symbol name, void* data, uint64_t size);
// A DataStreamNull when data is null or size is 0.
Ptr<DataStream> CreateBufferStream(const ResourceAddress& address, void* data, uint64_t size);
// A memory copy of the whole source in 512 KiB pages of the cache page allocator (the async heap
// when that allocator was not created), or a DataStreamNull when the source is empty. Null when
// the copy could not be completed.
Ptr<DataStream> LoadStreamIntoMemory(const Ptr<DataStream>& source);
// A DataStreamCached over the whole source while the cache stream exists, otherwise the source.
Ptr<DataStream> CreateCachedStream(const WeakPtr<DataStream>& cache, const Ptr<DataStream>& source);
