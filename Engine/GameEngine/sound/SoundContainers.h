#pragma once

// The container descriptions of the sound layer, compiled once in sound/SoundContainers.cpp (see
// sound/SoundContainerList.inl).

#include "containers/DCArray.h"
#include "containers/List.h"
#include "meta/ContainerInstantiations.h"
#include "resources/HandleTypeSupport.h"
#include "sound/AudioData.h"
#include "sound/SoundAmbience.h"
#include "sound/SoundBankWaveMap.h"
#include "sound/SoundBusDescription.h"
#include "sound/SoundBusSnapshot.h"
#include "sound/SoundData.h"
#include "sound/SoundEventBankDummy.h"

#define CONTAINER_LIST "sound/SoundContainerList.inl"
#include "streams/ContainerListDeclarations.inl"

// Builds the descriptions of the list in order and adds their container stream operations.
void RegisterSoundContainers();
