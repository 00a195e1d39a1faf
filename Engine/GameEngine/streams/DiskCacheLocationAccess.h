#pragma once

// The operations of a concrete resource location that the disk cache needs beyond opening and
// creating (which the location itself provides): listing, sizing, renaming and deleting the files
// of its folder. A location that serves "<DiskCache>/" provides them beside its
// ResourceConcreteLocation base; the disk cache finds them on the location it looked up.

#include "core/object/Ptr.h"

#include <cstdint>
#include <functional>

class DataStream;
class String;
class Symbol;
template <class T, class Compare>
class Set;

class DiskCacheLocationAccess
{
public:
    virtual ~DiskCacheLocationAccess() = default;

    // Every resource name of the location (no pattern: all of them).
    virtual void GetResourceNames(Set<String, std::less<String>>& names, const String* pattern) = 0;
    // The size of a resource; false when it does not exist.
    virtual bool GetInfo(const Symbol& name, uint64_t& size) = 0;
    virtual bool Delete(const Symbol& name) = 0;
    virtual bool Rename(const Symbol& oldName, const String& newName) = 0;
};
