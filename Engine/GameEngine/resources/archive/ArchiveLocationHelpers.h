#pragma once

// Free functions that create, find and re-point archive locations, for the script functions of the
// resource-location category. They run on the main thread with the scripts and take no lock of
// their own.

#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"

#include <cstdint>
#include <functional>

class DataStream;
class ResourceConcreteLocation;
class ResourceLocation_VHArchive;
class VHArchive2;
template <class T, class Compare>
class Set;

// The location registered under the name when there is one (returned unchanged: no new reader, the
// mode not applied). Otherwise a new archive location over the stream with the cache mode, named
// after the archive file as its own location calls it; null (nothing registered) when the stream
// holds no readable archive table.
Ptr<ResourceConcreteLocation>& CreateConcreteArchiveLocation(Ptr<ResourceConcreteLocation>& out, Symbol name,
                                                             const Ptr<DataStream>& stream, int32_t cacheMode);
// The oldest archive location whose archive name equals the text exactly (case-sensitive), or null.
Ptr<ResourceLocation_VHArchive>& FindArchiveLocation(Ptr<ResourceLocation_VHArchive>& out, const String& archiveName);
// Adds the archive name of every archive location that matches the wildcard pattern.
Set<String, std::less<String>>& FindArchiveResource(Set<String, std::less<String>>& out, const String& pattern);
// The location's reader when it is an archive location, else null.
VHArchive2* GetLocationArchive(ResourceConcreteLocation* location);
// For an archive location whose new reader loads a table from the stream: the location's reader is
// replaced (the old one destroyed) and the new reader returned. Otherwise null, nothing changed.
VHArchive2* SetLocationArchiveStream(ResourceConcreteLocation* location, const Ptr<DataStream>& stream);

// The cache mode an archive location is created with for a script's mode word: "mem" (in any case)
// copies into memory, every other word creates it uncached; the disk-cache modes are applied later
// through SetCacheMode.
int32_t ArchiveCreationCacheMode(const String& modeWord);
