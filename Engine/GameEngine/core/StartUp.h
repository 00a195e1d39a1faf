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

// What the runner is about to do with a row (the registration, start or stop pass), told to the
// row hook for every row it passes, whether or not the row has a function for that pass.
enum class EngineStartUpPass
{
    Register,
    Start,
    Stop,
};
using EngineStartUpRowHook = void (*)(const EngineStartUpRow& row, EngineStartUpPass pass);

// Runs a table and remembers what it started. Main thread only.
class EngineStartUp
{
public:
    static constexpr size_t kMaxStartedRows = 192;

    // Registers and starts every row, in order. Registering again adds nothing and starting a
    // running service keeps it, so a row runs again harmlessly, and brings back a service that was
    // stopped by hand; each row is remembered once (rows are known by name), so starting up to a
    // higher layer only adds that layer's rows to what ShutDown stops. Stops at the first row whose
    // start fails and answers false: that row's stop undoes what part of it was done, the rows
    // started before it stay started.
    bool StartUpTo(const EngineStartUpRow* rows, size_t count);
    // Any contiguous table of rows (an array, a layer's joined table, a slice of one).
    template <class Rows>
    bool StartUpTo(const Rows& rows)
    {
        return StartUpTo(rows.data(), rows.size());
    }

    // The two halves of StartUpTo, for a caller that registers every type at one moment and starts
    // the rows later, a band at a time (the engine shell): the registration of every row, in order,
    // starting nothing; then the start of rows whose types are registered, as StartUpTo does it.
    void RegisterTypes(const EngineStartUpRow* rows, size_t count);
    bool Start(const EngineStartUpRow* rows, size_t count);
    template <class Rows>
    void RegisterTypes(const Rows& rows)
    {
        RegisterTypes(rows.data(), rows.size());
    }
    template <class Rows>
    bool Start(const Rows& rows)
    {
        return Start(rows.data(), rows.size());
    }

    // Stops every started row, last started first, and forgets them.
    void ShutDown();
    // Stops the started rows among these, last started first, and forgets them; the other started
    // rows stay started.
    void ShutDown(const EngineStartUpRow* rows, size_t count);
    template <class Rows>
    void ShutDown(const Rows& rows)
    {
        ShutDown(rows.data(), rows.size());
    }

    bool IsStarted(const char* name) const;
    size_t GetStartedCount() const { return mStartedCount; }

    // Told about every row a pass reaches (tests count them). Null removes it.
    static void SetRowHook(EngineStartUpRowHook hook);

private:
    bool StartRow(const EngineStartUpRow& row);
    void StopStartedRow(size_t index);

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
