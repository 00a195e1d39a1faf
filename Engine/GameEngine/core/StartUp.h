#pragma once

// The engine's start-up table. Each subsystem contributes rows; a row names a step and gives up to
// three calls: one that registers its types and operations, one that starts its services and one
// that stops them. Rows run in table order and stop in the mirror order; only rows that started
// are stopped.
//
// Layers are libraries and a layer names only the layers it uses, so each layer's <Layer>StartUp.h
// joins the tables of the layers it uses and then its own rows (JoinStartUpRows in
// core/StartUpTable.h, ordered by each layer's rank) and offers StartUpTo<Layer>(). Nothing registers
// itself: whatever is started is started by an explicit call of one of those functions.

#include <array>
#include <cstddef>

struct EngineStartUpRow
{
    const char* name;        // unique over the whole table
    void (*registerTypes)(); // types and operations; may be null
    bool (*start)();         // false when the step could not be done; may be null
    void (*stop)();          // may be null
};

// Runs a table and remembers what it started. Main thread only.
class EngineStartUp
{
public:
    static constexpr size_t kMaxStartedRows = 128;

    // Registers and starts every row, in order. Registering again adds nothing and starting a
    // running service keeps it, so a row runs again harmlessly, and brings back a service that was
    // stopped by hand; each row is remembered once (rows are known by name), so starting up to a
    // higher layer only adds that layer's rows to what ShutDown stops. Stops at the first row whose
    // start fails and answers false: that row's stop undoes what part of it was done, the rows
    // started before it stay started.
    bool StartUpTo(const EngineStartUpRow* rows, size_t count);
    // Any contiguous table of rows (an array, a layer's joined table).
    template <class Rows>
    bool StartUpTo(const Rows& rows)
    {
        return StartUpTo(rows.data(), rows.size());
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
template <class Rows>
bool StartEngineUpTo(const Rows& rows)
{
    return GetEngineStartUp().StartUpTo(rows);
}
inline void ShutDownEngine()
{
    GetEngineStartUp().ShutDown();
}

// A layer's own rows alone, outside the runner, for a caller that registers the types and starts
// the layers below itself (the shell): every start call in order, false when one failed (the
// others still start); every stop call in the mirror order.
template <class Rows>
bool StartOwnStartUpRows(const Rows& rows)
{
    bool all = true;
    for (const EngineStartUpRow& row : rows)
    {
        if (row.start != nullptr)
            all = row.start() && all;
    }
    return all;
}
template <class Rows>
void StopOwnStartUpRows(const Rows& rows)
{
    for (size_t i = rows.size(); i > 0; --i)
    {
        if (rows[i - 1].stop != nullptr)
            rows[i - 1].stop();
    }
}
