#pragma once

// The functions of the resources category (19), shared by the files that build them. Every one runs
// on the main thread inside a Lua call and never raises a Lua error: an unusable argument gives a
// console line and the failure result.

#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "resources/HandleBase.h"

struct lua_State;
class ResourceAddress;
class ResourceConcreteLocation;

// The text of argument `index` (a string or a number), empty for anything else.
String ResourceArgumentText(lua_State* L, int index);
// The record of argument `index` (text address, Symbol or resource script object); may be empty.
HandleBase ResourceArgument(lua_State* L, int index);
// False, with a console line naming what was refused, when scripts may not write through the
// location (null included): only folders under the user and temporary roots take writes.
bool ScriptMayWriteThrough(lua_State* L, const Ptr<ResourceConcreteLocation>& location, const char* what);

// The text parsed as an address (a bare name as a locator), resolved when it is not concrete, into
// address; the concrete location that holds it, null when none does (or the text is no address).
Ptr<ResourceConcreteLocation> ResolveScriptResourceLocation(const String& text, ResourceAddress& address);

int luaResourceAdvancePreloadBatch(lua_State* L);
int luaResourceOpenUser(lua_State* L);
int luaResourceLocationGetSymbols(lua_State* L);
int luaResourceLocationGetNames(lua_State* L);
int luaResourceGetSymbols(lua_State* L);
int luaResourceGetNames(lua_State* L);
int luaResourceLoadManifest(lua_State* L);
int luaResourceSaveManifest(lua_State* L);
int luaResourceGetName(lua_State* L);
int luaResourcePrintLocations(lua_State* L);
int luaResourceGetURL(lua_State* L);
int luaResourceGetURLAsLocal(lua_State* L);
int luaResourceResolveURLToConcrete(lua_State* L);
int luaResourceAddressGetResourceName(lua_State* L);
int luaResourceResolveAddressToConcreteLocationID(lua_State* L);
int luaResourceGetLoadingCall(lua_State* L);
int luaResourceSetLoadingCall(lua_State* L);
int luaSavePrefs(lua_State* L);
int luaSaveAsJSON(lua_State* L);
int luaLoadFromJSONAndSaveAsResource(lua_State* L);
int luaSave(lua_State* L);
int luaResourceDelete(lua_State* L);
int luaResourceCopy(lua_State* L);
int luaRevert(lua_State* L);
int luaResourceSetNonPurgable(lua_State* L);
int luaUnload(lua_State* L);
int luaUnloadAll(lua_State* L);
int luaResourceIsLoaded(lua_State* L);
int luaPreloadAsync(lua_State* L);
int luaPreLoad(lua_State* L);
int luaLoadWithEncryptionKey(lua_State* L);
int lua_LoadAsync(lua_State* L);
int luaWaitForResource(lua_State* L);
int luaLoadAsyncAndWait(lua_State* L);
int luaLoadAsync(lua_State* L);
int luaLoad(lua_State* L);
int luaResourceExists(lua_State* L);
int luaCreate(lua_State* L);
