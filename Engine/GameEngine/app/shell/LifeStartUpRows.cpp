#include "app/shell/LifeStartUpRows.h"

#include "core/diag/Diagnostics.h"
#include "save/SaveStartUp.h"

namespace
{

struct LifeLayerBandRows
{
    LifeLayerBand band;
    const char* name;
    EngineStartUpRows rows;
};

constexpr EngineStartUpRank kAboveEveryLayer = ~EngineStartUpRank{0};

const LifeLayerBandRows kLifeLayerBands[] = {
    {LifeLayerBand::Sound, "sound", StartUpRowsOfRanks(kSaveStartUpRows, kSoundStartUpRank, kSceneStartUpRank)},
    {LifeLayerBand::SceneUp, "scene", StartUpRowsOfRanks(kSaveStartUpRows, kSceneStartUpRank, kSaveStartUpRank)},
    {LifeLayerBand::Save, "save", StartUpRowsOfRanks(kSaveStartUpRows, kSaveStartUpRank, kAboveEveryLayer)},
};

const LifeLayerBandRows& RowsOf(LifeLayerBand band)
{
    for (const LifeLayerBandRows& rows : kLifeLayerBands)
    {
        if (rows.band == band)
            return rows;
    }
    return kLifeLayerBands[0];
}

} // namespace

void RegisterLifeTypes()
{
    GetEngineStartUp().RegisterTypes(kSaveStartUpRows);
}

bool StartLifeLayerBand(LifeLayerBand band)
{
    const LifeLayerBandRows& rows = RowsOf(band);
    if (GetEngineStartUp().Start(rows.rows))
        return true;
    // A row that does not start is a fault of the build, not of the game: the life goes on.
    EngineLog(LogLevel::Ordinary, "Start-up", "the %s layers' start-up rows did not all start\n", rows.name);
    return false;
}

void StopLifeLayerBand(LifeLayerBand band)
{
    GetEngineStartUp().ShutDown(RowsOf(band).rows);
}
