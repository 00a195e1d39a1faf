#pragma once

// The two store clients, Steam and GOG Galaxy: their holders, loading and initialising each client
// library once, pumping each active client every frame, and ending them at process end. Which
// client is active depends only on which library loads and starts (our stand-ins, which load only
// when the run enables them); a client that failed is never tried again in the process. Holders,
// libraries and managers survive an engine restart. Main thread only.

#include "core/text/String.h"

#include <cstdint>

// Creates the holder when there is none; the library is tried by the next update.
void StartSteamClient();
// Tries the library once (on success: the achievement manager and the mini-dump comment), then,
// while active, delivers the client's callbacks and stores a pending unlock.
void UpdateSteamClient();
// Ends the manager and the library and deletes the holder (nothing without a holder).
void ShutdownSteamClient();
bool IsSteamActive();

void StartGalaxyClient();
void UpdateGalaxyClient();
void ShutdownGalaxyClient();
bool IsGalaxyActive();
// The Galaxy library loaded once (stays true when its initialisation then failed).
bool IsGalaxyLoaded();

// Ends both clients and forgets that their libraries were tried, as in a new process (tests).
void ForgetStoreClientsForTesting();

// The engine frame's store step: Steam, then GOG Galaxy.
void UpdateStoreClients();

// The mini-dump comment the Steam client is given when it starts: "<branch> - Autobuild - <revision>".
String FormatSteamMiniDumpComment();
