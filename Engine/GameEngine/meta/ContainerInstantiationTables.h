#pragma once

// The instantiation tables of the master type registration: the container, bit-set, range and
// handle instantiations that the registered types use as member types, each with a description of
// its own. A row is listed once its element types exist; an owner adds its rows when it lands.
//
//   row                                        flags  members                         operations
//   DCArray<unsigned short>, <float>,          0x100  Baseclass_ContainerInterface,   74, 75, 15, 9, 10, 23, 54
//     <Transform>                                     mSize, mCapacity
//   Map<Symbol, bool>                          0x100  Baseclass_ContainerInterface    74, 75, 15, 9
//   Set<unsigned int>                          0x100  Baseclass_ContainerInterface    74, 75, 9 (default state CRC)
//   Set<String, StringCompareCaseInsensitive>  0x100  Baseclass_ContainerInterface    74, 75, 9
//   SArray<unsigned int, 3>                    0      none                            74, 75
//   BitSetBase<3> .. BitSetBase<9>             0      none                            74, 6
//   TRange<unsigned int>                       0x6    min, max (uint32)               none
//
// Waiting for their types: the arrays, maps and keyframe samples of the animation, dialog, sound,
// material, logic and language records; Handle<BlendGraph>; HandleLock<Animation>.
//
// The descriptions and their own operations come from this layer; the serialise operations (74,
// 75) come from the stream layer, which hands its part over with
// AddContainerInstantiationOperations from its start-up row. Each contribution lists its
// operations as the family's first ones, so the order above holds whichever runs first.

#include <cstddef>

class MetaClassDescription;

using ContainerInstantiationGetter = MetaClassDescription* (*)();

// The rows in registration order; count receives their number.
const ContainerInstantiationGetter* GetContainerInstantiationTable(size_t& count);

// A layer above adds its operations to the rows (and builds what it needs) with a function of this
// kind; it must be harmless to run again.
using ContainerInstantiationOperations = void (*)();

// Records a contribution (once; a repeated one is ignored) to run from every later call of
// RegisterContainerInstantiationTables. False when the table of contributions is full.
bool AddContainerInstantiationOperations(ContainerInstantiationOperations contribution);

// Builds the rows' descriptions in table order, then runs the recorded contributions in the order
// they were recorded. Running it again adds nothing.
void RegisterContainerInstantiationTables();
