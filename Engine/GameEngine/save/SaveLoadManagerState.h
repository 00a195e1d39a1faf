#pragma once

// The save/load manager's own state, shared by its units (requests, saving, serving requests).

#include "save/SaveLoadManager.h"

// The resource name of a save bundle's record.
inline constexpr const char kDefaultSaveName[] = "default.save";
// Where the manager's telemetry events say they come from.
inline constexpr const char kSaveLoadTelemetryFile[] = "Engine/GameEngine/SaveLoadManager";
inline constexpr int32_t kSaveLoadValueLevel = 10;
inline constexpr int32_t kTelemetryAppend = 0;
inline constexpr int32_t kTelemetryReplace = 2;

struct SaveLoadManagerState
{
    String mNewGameLuaFile;
    HandleBase mhLoadBundle;
    HandleBase mhLoadedSaveGame;
    DCArray<SaveGame::AgentInfo> mPendingAgentInfo;
    List<Symbol> mNewGamePatchSets;
};

// Null outside Initialize .. Shutdown.
SaveLoadManagerState* GetSaveLoadManagerState();

// Opens a telemetry event with "Time" (whole seconds of the engine's frame time) and the named value.
void SendSaveLoadRequestEvent(const char* key, Symbol value);
