#pragma once

// The container descriptions of the second-generation lip sync (its records, their table
// controllers, the agents a phoneme chore gathers) and of index ranges, compiled once in
// language/LipSync2Containers.cpp (see language/LipSync2ContainerList.inl).

#include "chore/ChoreAgent.h"
#include "containers/DCArray.h"
#include "containers/Map.h"
#include "language/LipSync2.h"
#include "language/PhonemeTable.h"
#include "language/Range.h"
#include "meta/ContainerInstantiations.h"
#include "playback/PlaybackController.h"

#define CONTAINER_LIST "language/LipSync2ContainerList.inl"
#include "streams/ContainerListDeclarations.inl"
