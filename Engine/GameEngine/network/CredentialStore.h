#pragma once

// The user's web-service credentials and the machine identifiers the services are told: one
// property set kept as "vhcd.prop" in the "<User>/" location. The engine creates the one store at
// start-up and destroys it at shutdown; the credential set loads on the first main-thread use and
// then stays cached (the store holds a lock count on its record).
//
// File layout: "machineidentifiers" is a Map<String,String>; "credentials" a Map<String,PropertySet>
// holding one set per account service, keyed by the service's (case-sensitive) name, with its
// fields under "data" (Map<String,String>) and, for "vhgaccount", the account's "url_token".
//
// Every operation takes the store's one lock, so the token answers handled on the "HTTP" workers
// never overlap each other or the main thread. Credential values are never logged.

#include "containers/Map.h"
#include "containers/Set.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "network/ServiceJson.h"
#include "resources/HandleLock.h"

#include <mutex>

class HttpAsyncRequest;
class NetworkDocumentCache;
class PropertySet;
class ResourceConcreteLocation;

// Called when an upload ends: the services the store holds, the error text (empty on success)
// and the caller's user data. The list and the text live only during the call.
using CredentialUploadCallback = void (*)(const Set<String>& services, const String& error, void* userData);

// One upload in flight, from UploadCredentials until its answer was handled.
struct CredentialUploadContext
{
    CredentialUploadCallback mCallback = nullptr;
    void* mpUserData = nullptr;
    NetworkDocumentCache* mpDocuments = nullptr; // owned
};

class CredentialStore
{
public:
    static constexpr const char* kFileName = "vhcd.prop";
    static constexpr const char* kLocationName = "<User>/";
    // Where an unreadable credential file is kept before an empty set replaces it.
    static constexpr const char* kUnreadableFileName = "vhcd.prop.bad";
    static constexpr const char* kAccountService = "vhgaccount";
    // The upload's time-out, in seconds.
    static constexpr int32_t kUploadTimeoutSeconds = 2000;

    // Creates the store when none exists; nothing is loaded.
    static void Create();
    // Empties the web-service header cache (token and cohort among them), then deletes the store.
    static void Destroy();

    // The credential set, loading (or creating) it on the main thread; null when it cannot be had.
    PropertySet* Load();

    // Stores the service's fields (a non-empty map replaces the old ones), saves, and uploads
    // when asked.
    void AddCredential(const String& service, const Map<String, String>& data, bool upload,
                       CredentialUploadCallback callback, void* userData);
    // Sets the named fields of the service; the others stay. Saves.
    void UpdateCredential(const String& service, const Map<String, String>& changes);
    // Sends the identifiers and every service's fields to the authentication service; the outcome
    // arrives through the callback (at once, "No Credentials", when nothing is loaded).
    void UploadCredentials(CredentialUploadCallback callback, void* userData);
    // Saves the set; false when there is none or the save failed.
    bool Write();
    void GetCredentialList(Set<String>& services);
    // The service's fields into data (other entries stay), or error "Missing" when unknown.
    void GetCredential(const String& service, Map<String, String>& data, String& error);
    // Removes the service and saves; nothing when the store does not hold it.
    void ClearCredential(const String& service);
    void SetAccountURLToken(const String& token);
    String GetAccountURLToken();

    // The completion of an upload's request, on the worker that ran it.
    static void OnTokenResponse(HttpAsyncRequest* request, CredentialUploadContext* context);

    // Refreshes the machine identifiers (under the store's lock) and saves.
    void RefreshMachineIdentifiers();

private:
    CredentialStore() = default;

    PropertySet* LoadLocked();
    bool SaveLocked();
    void AddCredentialLocked(const String& service, const Map<String, String>& data);

    std::recursive_mutex mLock;
    HandleLock<PropertySet> mhCredentials;
    PropertySet* mpCredentials = nullptr;
    Ptr<ResourceConcreteLocation> mpLocation; // where the file is read from and saved to
};

// The store, or null before Create and after Destroy.
CredentialStore* GetCredentialStore();

// Writes the machine identifiers into the store's set and saves the file.
void BuildMachineIdentifiers(CredentialStore* store);

// The machine-identifier keys in the order they are fetched and stored.
inline constexpr const char* kMachineIdentifierKeys[] = {
    "machine_user", "machine_id",  "app_version",  "platform",        "age_restricted",  "cpu_info",
    "gpu_info",     "os_info",     "region",       "notification_id", "system_language", "system_model",
    "system_name",  "system_type", "build_branch", "build_number",    "non_shipping",
};

// The body of an upload: "machineidentifiers" (keys lowered) then one document per service
// with at least one field, in name order. Strings are escaped by the JSON rules.
String BuildCredentialUploadBody(PropertySet& credentials, NetworkDocumentCache& documents);

// What an authentication answer's documents give, and whether each text was a JSON object. The
// token document: each member only when it is a string (empty otherwise, and all three empty when
// the text is no JSON object). A service document: its string members and members holding a signed
// 32-bit integer (as decimal text), in document order, a later member of a name replacing an
// earlier one; none when the text is no object. A text nesting too deep gives nothing and refuses
// the whole answer.
ServiceJsonRead ReadTokenDocument(const String& text, String& account, String& urlToken, String& cohort);
ServiceJsonRead ReadServiceFields(const String& text, Map<String, String>& fields);
