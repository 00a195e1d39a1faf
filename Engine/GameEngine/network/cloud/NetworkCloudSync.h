#pragma once

// The cloud sync manager's texts: the request of a location's next exchange, the reading of the
// service's answer into the location's records, and the location's manifest (the body of its last
// committed request, kept in "<CloudUser>/<name>.mft" and read back at start-up with the answer
// reader).
//
// Every text is written and read with RapidJSON; the writer emits no white space.

#include "core/object/Ptr.h"
#include "core/text/String.h"

class DataStream;
struct CloudLocation;

// The resource location of the player's data files, which holds the manifests.
inline constexpr const char* kCloudUserLocationName = "<CloudUser>/";
inline constexpr const char* kCloudManifestExtension = ".mft";

class NetworkCloudSync
{
public:
    // The envelope with the body of the location's request; false (text unset) when the location
    // has no request or kind, a file was never scanned, or a session start is asked of a request
    // that is not a Sync. Increases the request id.
    static bool BuildSessionRequest(CloudLocation& location, String& out);
    // Checks the answer whole, then applies it; false (records unchanged) on any failed check. A
    // file name must be one plain path component, and the server hash of a download 32 lower-case
    // hexadecimal digits (it names the staged file).
    static bool ReadSessionResponse(CloudLocation& location, const String& answer);
    // The manifest's text; false when there is none or it cannot be read (an empty or unreadable
    // manifest is deleted).
    static bool ReadManifest(const CloudLocation& location, String& out);
};

// The whole stream into text; false, with bad set, for a null or empty stream or a failed read.
bool ReadStreamToString(const Ptr<DataStream>& stream, String& out, bool& bad);
