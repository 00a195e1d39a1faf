#pragma once

// The engine's start-up table. Each subsystem contributes rows; a row names a step and gives up to
// three calls: one that registers its types and operations, one that starts its services and one
// that stops them. Rows run in table order and stop in the mirror order; only rows that started
// are stopped.
//
// Layers are libraries and a lower one cannot name a higher one, so the table is a chain: core
// defines its rows here, and each layer's <Layer>StartUp.h extends the table of the layer below
// with its own rows (JoinStartUpRows) and offers StartUpTo<Layer>(). Nothing registers itself:
// whatever is started is started by an explicit call of one of those functions.

#include <array>
#include <cstddef>

struct EngineStartUpRow
{
    const char* name;         // unique over the whole table
    void (*registerTypes)();  // types and operations; may be null
    bool (*start)();          // false when the step could not be done; may be null
    void (*stop)();           // may be null
};

// The rows of the table below followed by a layer's own rows, sized at compile time.
template <size_t Below, size_t Own>
constexpr std::array<EngineStartUpRow, Below + Own> JoinStartUpRows(const std::array<EngineStartUpRow, Below>& below,
                                                                  const std::array<EngineStartUpRow, Own>& own)
{
    std::array<EngineStartUpRow, Below + Own> rows{};
    for (size_t i = 0; i < Below; ++i)
        rows[i] = below[i];
    for (size_t i = 0; i < Own; ++i)
        rows[Below + i] = own[i];
    return rows;
}

// Runs a table and remembers what it started. Main thread only.
class EngineStartUp
{
public:
    static constexpr size_t kMaxStartedRows = 64;

    // Registers and starts every row, in order. Registering again adds nothing and starting a
    // running service keeps it, so a row runs again harmlessly, and brings back a service that was
    // stopped by hand; each row is remembered once (rows are known by name), so starting up to a
    // higher layer only adds that layer's rows to what ShutDown stops. Stops at the first row whose
    // start fails and answers false: that row's stop undoes what part of it was done, the rows
    // started before it stay started.
    bool StartUpTo(const EngineStartUpRow* rows, size_t count);
    template <size_t N>
    bool StartUpTo(const std::array<EngineStartUpRow, N>& rows)
    {
        return StartUpTo(rows.data(), N);
    }

    // Stops every started row, last started first, and forgets them.
    void ShutDown();

    bool IsStarted(const char* name) const;
    size_t GetStartedCount() const { return mStartedCount; }

private:
    std::array<EngineStartUpRow, kMaxStartedRows> mStarted{};
    size_t mStartedCount = 0;
};

// The engine's own runner, used by every StartUpTo<Layer>() function.
EngineStartUp& GetEngineStartUp();

inline bool StartEngineUpTo(const EngineStartUpRow* rows, size_t count)
{
    return GetEngineStartUp().StartUpTo(rows, count);
}
template <size_t N>
bool StartEngineUpTo(const std::array<EngineStartUpRow, N>& rows)
{
    return GetEngineStartUp().StartUpTo(rows);
}
inline void ShutDownEngine()
{
    GetEngineStartUp().ShutDown();
}
