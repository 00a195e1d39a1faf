#include "app/shell/LifeStartUpRows.h"

#include "save/SaveStartUp.h"

namespace
{

constexpr EngineStartUpRows kSceneBandRows = StartUpRowsOfRanks(kSaveStartUpRows, kSceneStartUpRank, kSaveStartUpRank);
constexpr EngineStartUpRows kSaveBandRows =
    StartUpRowsOfRanks(kSaveStartUpRows, kSaveStartUpRank, ~EngineStartUpRank{0});

} // namespace

void RegisterLifeTypes()
{
    GetEngineStartUp().RegisterTypes(kSaveStartUpRows);
}

bool StartLifeSceneRows()
{
    return GetEngineStartUp().Start(kSceneBandRows);
}

void StopLifeSceneRows()
{
    GetEngineStartUp().ShutDown(kSceneBandRows);
}

bool StartLifeSaveRows()
{
    return GetEngineStartUp().Start(kSaveBandRows);
}

void StopLifeSaveRows()
{
    GetEngineStartUp().ShutDown(kSaveBandRows);
}
