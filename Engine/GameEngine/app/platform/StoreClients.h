#pragma once

// The store clients (Steam and GOG Galaxy) as the platform object reaches them: their achievement
// caches, the script tables made from those caches, and their shutdown. No client library exists on
// this machine, so no client holder is ever made and no client becomes active: registering a name
// reaches no cache, each table is the empty table of a client without statistics, and shutting down
// finds no holder. The names and results are those a real client gives while it is not active, so
// callers stay unchanged when the clients are built.

#include "core/text/String.h"

struct lua_State;

bool IsSteamClientActive();
bool IsGalaxyClientActive();

// Adds the name to the active client's achievement cache (nothing without a client).
void SteamRegisterAchievement(const String& name);
void GogRegisterAchievement(const String& name);

// Pushes the client's achievement table: name to {id, achieved}; empty without a client or before
// its statistics arrived.
void SteamPushAchievementTable(lua_State* L);
void GogPushAchievementTable(lua_State* L);

// Ends the client and deletes its holder (nothing without a holder).
void ShutdownSteamClient();
void ShutdownGalaxyClient();
