#pragma once

// The master type registration: RegisterMetaTypes describes the engine's types at start-up, in
// four stages:
//
//   1. the ten built-in integer types (char ... unsigned __int64);
//   2. the operation registrars, which attach the standard operations to the intrinsic and basic
//      value types;
//   3. the description getters of the registered types, in the engine's fixed order;
//   4. the group registrars: handle types, animated value types, then container instantiations.
//
// The reflection layer cannot name the types of the layers above it, so stages 2 to 4 walk a
// table that each subsystem contributes rows to, once, through its one contribution function
// (called from its start-up row). A row carries its position in the engine's order; rows of all
// contributions run sorted by position (stable), so the order does not depend on which layer
// contributed first. Contributions are kept in fixed storage: registration allocates nothing.
//
// RegisterMetaTypes may run again: a repeat runs only the rows of the contributions made since the
// last (rows already run would describe nothing new), so it only describes what they added. The engine shell
// contributes every layer's rows and then calls it once; the start-up rows of the lower layers call it after their own
// contribution, so a program started up to any layer has that layer's types described.

#include <cstddef>
#include <cstdint>

#include "meta/MetaFwd.h"

enum class MetaRegistrationStage : uint8_t
{
    OperationRegistrars = 0, // stage 2
    DescriptionGetters = 1,  // stage 3
    GroupRegistrars = 2,     // stage 4
};

// One step of a stage: `position` orders the step within its stage (stage 2: the registrar's place,
// 1 to 12; stage 3: the getter's place, 1 to 194, with types beyond the catalogue after it; stage
// 4: 1 handle types, 2 animated value types, 3 containers).
struct MetaRegistrationRow
{
    int32_t mPosition;
    void (*mpRegister)();
};

// The step that builds T's description (for stage-3 rows).
template <class T>
void DescribeMetaType()
{
    GetMetaClassDescription<T>();
}

// The stage-3 place of a type that the engine's fixed order does not list (a type of our own, or a
// base or member type whose holders come later): after every listed getter, in contribution order.
inline constexpr int32_t kMetaGetterPositionBeyondCatalogue = 1000;

// A stage-3 row for T at `position` (a catalogue place, or the place beyond it). An owner lists
// its rows in a table of its own and contributes that table from its start-up row:
//   const MetaRegistrationRow kMyGetters[] = {MetaDescriptionGetterRow<MyValue>()};
//   ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, kMyGetters);
template <class T>
constexpr MetaRegistrationRow MetaDescriptionGetterRow(int32_t position = kMetaGetterPositionBeyondCatalogue)
{
    return {position, &DescribeMetaType<T>};
}

// Adds a table of rows to a stage. A table already contributed (same address) is not added again.
// False when the fixed storage is full (a program error, also asserted).
bool ContributeMetaRegistrationRows(MetaRegistrationStage stage, const MetaRegistrationRow* pRows, size_t count);
template <size_t N>
bool ContributeMetaRegistrationRows(MetaRegistrationStage stage, const MetaRegistrationRow (&rows)[N])
{
    return ContributeMetaRegistrationRows(stage, rows, N);
}

// Runs the four stages over every contribution so far. Main thread, before other engine threads.
void RegisterMetaTypes();

// The end of an engine life: forgets every contribution. The next life's start-up rows contribute
// again, in the order they did in the first life, so each of its RegisterMetaTypes calls describes
// what the same call of the first life described, in the same order; kept contributions would let
// the next life's first call run every layer's rows at once and build the types in another order.
void ForgetMetaRegistrationRows();

// The descriptions were returned to the unbuilt state (MetaClassDescription::ShutdownAll): the next
// RegisterMetaTypes runs every contributed row again, not only those contributed since the last.
void RunMetaRegistrationRowsAgain();

// True once RegisterMetaTypes has begun in this process. Building a description before that and
// before the engine's allocators exist (for example from a static object's constructor) is a
// program error that debug builds assert: the description would be named before the engine's
// allocators and telemetry exist.
bool HasMetaTypeRegistrationBegun();

// The reflection layer's own contribution: its registrars of stage 2, its getters of stage 3 (core
// value types and enum wrappers) and the container instantiations of stage 4.
void ContributeMetaLayerTypes();
// Start-up row of the reflection layer: its contribution, then RegisterMetaTypes.
void RegisterMetaLayerTypes();
