#pragma once

// What every event-log upload shares: the upload name of a store, the stem of its temporary
// files, and a page written to "<Temp>/" as a JSON meta stream, ready for the network resources.

#include "core/object/Ptr.h"
#include "core/text/String.h"

#include <cstdint>

class EventStoragePage;
class HandleBase;
class ResourceAddressString;
class ResourceConcreteLocation;

namespace EventLogUploadFiles
{
// "elog_" followed by the name, lower-cased.
String UploadName(const String& name);
// The decimal text of the storage's resource name Symbol, lower-cased, without extension.
String FileStem(const HandleBase& storage);
// Writes the page to fileName in the location through a JSON meta stream and gives the file's
// address. bytes is the stream's size (0 when the file could not be opened or written).
ResourceAddressString WritePage(ResourceConcreteLocation& temp, const String& fileName, EventStoragePage& page,
                                uint64_t& bytes);
} // namespace EventLogUploadFiles
