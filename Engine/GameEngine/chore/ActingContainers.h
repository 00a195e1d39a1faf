#pragma once

// The container descriptions of the acting data, compiled once in chore/ActingContainers.cpp (see
// chore/ActingContainerList.inl).

#include "chore/ActingPaletteClass.h"
#include "chore/StyleGuide.h"
#include "chore/StyleGuideRef.h"
#include "meta/ContainerInstantiations.h"

#define CONTAINER_LIST "chore/ActingContainerList.inl"
#include "streams/ContainerListDeclarations.inl"

// Builds the descriptions of the list in order and adds their container stream operations.
void RegisterActingContainers();
