#include "sound/SoundContainers.h"

#include "containers/DCArray.h"
#include "containers/Map.h"
#include "containers/Set.h"
#include "core/text/String.h"

#define CONTAINER_LIST "sound/SoundContainerList.inl"
#define CONTAINER_LIST_REGISTER RegisterSoundContainers
#include "streams/ContainerListDefinitions.inl"
