#pragma once

// A layer's start-up table, joined at compile time from the tables of the layers it uses and its own
// rows. Every row keeps the rank of the layer that owns it, and a joined table is in rank order, so
// the engine has one start order however its layers are combined: a layer used by two others (the
// resource layer, under both sound and script) brings its rows once, at its own place.
//
//   inline constexpr std::array kSoundOwnStartUpRows{EngineStartUpRow{...}, ...};
//   inline constexpr auto kSoundStartUpRows =
//       JoinStartUpRows<kSoundStartUpRank, kSoundOwnStartUpRows, kResourcesStartUpRows>();
//
// A rank is above the ranks of every layer the layer uses (checked here) and distinct from every
// other layer's: ranks go in tens, so that a new layer takes a free number between the layers it
// sits between. Two layers that share a rank fail to join.

#include "core/StartUp.h"

#include <array>
#include <cstddef>
#include <cstdint>

// A layer's place in the engine's one start order.
using EngineStartUpRank = uint32_t;

template <size_t N>
struct EngineStartUpTable
{
    std::array<EngineStartUpRow, N> rows{};
    std::array<EngineStartUpRank, N> ranks{}; // of the layer that owns each row

    constexpr size_t size() const { return N; }
    constexpr const EngineStartUpRow* data() const { return rows.data(); }
    constexpr const EngineStartUpRow* begin() const { return rows.data(); }
    constexpr const EngineStartUpRow* end() const { return rows.data() + N; }
    constexpr const EngineStartUpRow& operator[](size_t i) const { return rows[i]; }
    constexpr const EngineStartUpRow& back() const { return rows[N - 1]; }
};

namespace StartUpTableJoin
{

// One used table, whatever its size.
struct UsedTable
{
    const EngineStartUpRow* rows;
    const EngineStartUpRank* ranks;
    size_t count;
};

template <size_t N>
constexpr UsedTable ViewOf(const EngineStartUpTable<N>& table)
{
    return {table.rows.data(), table.ranks.data(), N};
}

constexpr bool SameName(const char* a, const char* b)
{
    while (*a != '\0' && *a == *b)
    {
        ++a;
        ++b;
    }
    return *a == *b;
}

template <size_t Count>
constexpr bool RankInTablesBefore(const std::array<UsedTable, Count>& tables, size_t before, EngineStartUpRank rank)
{
    for (size_t t = 0; t < before; ++t)
        for (size_t i = 0; i < tables[t].count; ++i)
            if (tables[t].ranks[i] == rank)
                return true;
    return false;
}

// The rows a join takes from the used tables: a rank met in an earlier table is already there.
template <size_t Count>
constexpr size_t CountNewRows(const std::array<UsedTable, Count>& tables)
{
    size_t count = 0;
    for (size_t t = 0; t < Count; ++t)
        for (size_t i = 0; i < tables[t].count; ++i)
            if (!RankInTablesBefore(tables, t, tables[t].ranks[i]))
                ++count;
    return count;
}

// A joined table is in rank order, so its last row has its highest rank.
template <size_t Count>
constexpr EngineStartUpRank HighestRank(const std::array<UsedTable, Count>& tables)
{
    EngineStartUpRank highest = 0;
    for (const UsedTable& table : tables)
        if (table.count != 0 && table.ranks[table.count - 1] > highest)
            highest = table.ranks[table.count - 1];
    return highest;
}

constexpr size_t CountRowsOfRank(const UsedTable& table, EngineStartUpRank rank)
{
    size_t count = 0;
    for (size_t i = 0; i < table.count; ++i)
        if (table.ranks[i] == rank)
            ++count;
    return count;
}

constexpr bool HasRow(const UsedTable& table, EngineStartUpRank rank, const char* name)
{
    for (size_t i = 0; i < table.count; ++i)
        if (table.ranks[i] == rank && SameName(table.rows[i].name, name))
            return true;
    return false;
}

// Whether a rank found in two used tables stands for the same rows in both (one layer), not for
// two layers that were given the same rank.
template <size_t Count>
constexpr bool SharedRanksAgree(const std::array<UsedTable, Count>& tables)
{
    for (size_t t = 0; t < Count; ++t)
        for (size_t u = t + 1; u < Count; ++u)
            for (size_t i = 0; i < tables[u].count; ++i)
            {
                const EngineStartUpRank rank = tables[u].ranks[i];
                const size_t inT = CountRowsOfRank(tables[t], rank);
                if (inT != 0 &&
                    (inT != CountRowsOfRank(tables[u], rank) || !HasRow(tables[t], rank, tables[u].rows[i].name)))
                    return false;
            }
    return true;
}

} // namespace StartUpTableJoin

// The table of a layer of rank Rank with its Own rows (an array) over the tables of the layers it
// Uses: every row of those, once and in rank order, then its own rows.
template <EngineStartUpRank Rank, const auto& Own, const auto&... Used>
consteval auto JoinStartUpRows()
{
    constexpr std::array<StartUpTableJoin::UsedTable, sizeof...(Used)> tables{StartUpTableJoin::ViewOf(Used)...};
    static_assert(StartUpTableJoin::HighestRank(tables) < Rank,
                  "a layer's rank must be above the ranks of the layers it uses");
    static_assert(StartUpTableJoin::SharedRanksAgree(tables), "two layers share a rank");
    constexpr size_t kJoined = StartUpTableJoin::CountNewRows(tables);
    static_assert(kJoined + Own.size() <= EngineStartUp::kMaxStartedRows,
                  "more rows than a start-up remembers: raise EngineStartUp::kMaxStartedRows");

    EngineStartUpTable<kJoined + Own.size()> table{};
    size_t filled = 0;
    for (size_t t = 0; t < tables.size(); ++t)
        for (size_t i = 0; i < tables[t].count; ++i)
        {
            const EngineStartUpRank rank = tables[t].ranks[i];
            if (StartUpTableJoin::RankInTablesBefore(tables, t, rank))
                continue;
            // After every row of the same or a lower rank: a layer's rows keep their order.
            size_t at = filled;
            while (at > 0 && table.ranks[at - 1] > rank)
            {
                table.rows[at] = table.rows[at - 1];
                table.ranks[at] = table.ranks[at - 1];
                --at;
            }
            table.rows[at] = tables[t].rows[i];
            table.ranks[at] = rank;
            ++filled;
        }
    for (size_t i = 0; i < Own.size(); ++i)
    {
        table.rows[filled + i] = Own[i];
        table.ranks[filled + i] = Rank;
    }
    return table;
}

// A run of consecutive rows of a table.
struct EngineStartUpRows
{
    const EngineStartUpRow* first = nullptr;
    size_t count = 0;

    constexpr size_t size() const { return count; }
    constexpr const EngineStartUpRow* data() const { return first; }
    constexpr const EngineStartUpRow* begin() const { return first; }
    constexpr const EngineStartUpRow* end() const { return first + count; }
};

// The rows of a joined table that the layers of ranks from `lowest` up to (not including) `below`
// own: a joined table is in rank order, so they follow each other.
template <size_t N>
constexpr EngineStartUpRows StartUpRowsOfRanks(const EngineStartUpTable<N>& table, EngineStartUpRank lowest,
                                               EngineStartUpRank below)
{
    size_t first = 0;
    while (first < N && table.ranks[first] < lowest)
        ++first;
    size_t last = first;
    while (last < N && table.ranks[last] < below)
        ++last;
    return {table.rows.data() + first, last - first};
}
