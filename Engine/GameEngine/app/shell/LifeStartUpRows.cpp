#include "app/shell/LifeStartUpRows.h"

#include "app/AppStartUpRows.h"
#include "core/diag/Diagnostics.h"

#include <cstring>

namespace
{

// A layer's rows (a band of layers from the sound layer up), with the initialisation step that
// starts those no place names and the shutdown step that stops them.
struct LifeRowLayer
{
    const char* name;
    EngineStartUpRows rows;
    int startStep;
    int stopStep;
};

constexpr EngineStartUpRank kAboveEveryLayer = ~EngineStartUpRank{0};

constexpr EngineStartUpRows RowsOfRanks(EngineStartUpRank lowest, EngineStartUpRank below)
{
    return StartUpRowsOfRanks(kAppStartUpRows, lowest, below);
}

static_assert(kAppStartUpRows.size() + kCoreServiceStartUpRows.size() <= EngineStartUp::kMaxStartedRows,
              "a life starts more rows than the start-up runner remembers");

constexpr LifeRowLayer kLifeRowLayers[] = {
    {"core", RowsOfRanks(kCoreStartUpRank, kMetaStartUpRank), 20, 46},
    {"core services", {kCoreServiceStartUpRows.data(), kCoreServiceStartUpRows.size()}, 22, 2},
    {"meta", RowsOfRanks(kMetaStartUpRank, kStreamsStartUpRank), 10, 46},
    {"streams", RowsOfRanks(kStreamsStartUpRank, kResourcesStartUpRank), 23, 43},
    {"resources", RowsOfRanks(kResourcesStartUpRank, kPropertiesStartUpRank), 45, 28},
    {"properties", RowsOfRanks(kPropertiesStartUpRank, kScriptStartUpRank), 41, 42},
    {"script", RowsOfRanks(kScriptStartUpRank, kNetworkStartUpRank), 26, 18},
    {"network", RowsOfRanks(kNetworkStartUpRank, kSoundStartUpRank), 26, 18},
    {"sound", RowsOfRanks(kSoundStartUpRank, kSceneStartUpRank), 52, 32},
    {"scene", RowsOfRanks(kSceneStartUpRank, kSaveStartUpRank), 14, 25},
    {"save", RowsOfRanks(kSaveStartUpRank, kAboveEveryLayer), 61, 26},
};

// A row whose start or stop has a step of its own.
struct LifeRowPlace
{
    int step;
    const char* row;
};

// In the order each step runs them.
constexpr LifeRowPlace kLifeRowStarts[] = {
    {5, "allocators"},        {6, "event pool"},          {7, "main thread"},          {9, "telemetry"},
    {12, "console"},          {13, "handle table"},       {15, "object cache"},        {17, "thread pool"},
    {18, "job scheduler"},    {19, "callback queues"},    {20, "async heap"},          {21, "queued actions"},
    {22, "messages"},         {23, "cache pages"},        {26, "resource sets"},       {26, "resource framer"},
    {26, "script host"},      {32, "resource locations"}, {41, "property key lookup"}, {41, "resource set preferences"},
    {45, "async load queue"},
};

// The resource locations go last: every record, set and framer refers to them.
constexpr LifeRowPlace kLifeRowStops[] = {
    {2, "queued actions"},
    {2, "messages"},
    {18, "script host"},
    {28, "async load queue"},
    {41, "object cache"},
    {42, "bundles"},
    {42, "resource set preferences"},
    {42, "property key lookup"},
    {42, "property sets"},
    {42, "handle table"},
    {42, "resource framer"},
    {42, "resource sets"},
    {42, "resource locations"},
    {43, "cache pages"},
    {44, "callback queues"},
    {44, "job scheduler"},
    {44, "thread pool"},
    {46, "async heap"},
    {47, "console"},
    {48, "telemetry"},
    {49, "main thread"},
    {49, "event pool"},
    {50, "allocators"},
};

template <size_t Count>
bool IsPlaced(const LifeRowPlace (&places)[Count], const char* row)
{
    for (const LifeRowPlace& place : places)
    {
        if (std::strcmp(place.row, row) == 0)
            return true;
    }
    return false;
}

const EngineStartUpRow* FindLifeRow(const char* name)
{
    for (const LifeRowLayer& layer : kLifeRowLayers)
    {
        for (const EngineStartUpRow& row : layer.rows)
        {
            if (std::strcmp(row.name, name) == 0)
                return &row;
        }
    }
    EngineLog(LogLevel::Ordinary, "Start-up", "no start-up row \"%s\" to run\n", name);
    return nullptr;
}

bool StartLifeRow(const EngineStartUpRow& row)
{
    EngineStartUp& runner = GetEngineStartUp();
    if (runner.IsStarted(row.name) || runner.Start(&row, 1))
        return true;
    // A row that does not start is a fault of the build, not of the game: the life goes on.
    EngineLog(LogLevel::Ordinary, "Start-up", "the start-up row \"%s\" did not start\n", row.name);
    return false;
}

} // namespace

void RegisterLifeTypes()
{
    GetEngineStartUp().RegisterTypes(kAppStartUpRows);
    GetEngineStartUp().RegisterTypes(kCoreServiceStartUpRows);
}

bool StartLifeRowsAt(int initStep)
{
    bool all = true;
    for (const LifeRowPlace& place : kLifeRowStarts)
    {
        if (place.step != initStep)
            continue;
        const EngineStartUpRow* row = FindLifeRow(place.row);
        all = row != nullptr && StartLifeRow(*row) && all;
    }
    for (const LifeRowLayer& layer : kLifeRowLayers)
    {
        if (layer.startStep != initStep)
            continue;
        for (const EngineStartUpRow& row : layer.rows)
        {
            if (!IsPlaced(kLifeRowStarts, row.name))
                all = StartLifeRow(row) && all;
        }
    }
    return all;
}

void StopLifeRowsAt(int shutdownStep, const char* throughRow)
{
    EngineStartUp& runner = GetEngineStartUp();
    for (const LifeRowLayer& layer : kLifeRowLayers)
    {
        if (layer.stopStep != shutdownStep)
            continue;
        for (size_t i = layer.rows.size(); i > 0; --i)
        {
            const EngineStartUpRow& row = layer.rows.data()[i - 1];
            if (!IsPlaced(kLifeRowStops, row.name))
                runner.ShutDown(&row, 1);
        }
    }
    for (const LifeRowPlace& place : kLifeRowStops)
    {
        if (place.step != shutdownStep)
            continue;
        if (const EngineStartUpRow* row = FindLifeRow(place.row))
            runner.ShutDown(row, 1);
        if (throughRow != nullptr && std::strcmp(place.row, throughRow) == 0)
            return;
    }
}
