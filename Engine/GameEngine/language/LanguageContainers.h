#pragma once

// The container descriptions of the localised lines and languages, compiled once in
// language/LanguageResDescription.cpp (see language/LanguageContainerList.inl).

#include "containers/DCArray.h"
#include "containers/Map.h"
#include "language/LanguageDB.h"
#include "language/LanguageLookupMap.h"
#include "language/LanguageResource.h"
#include "language/Localization.h"
#include "language/Note.h"
#include "meta/ContainerInstantiations.h"
#include "resources/language/LanguageResLocal.h"

#define CONTAINER META_CONTAINER_EXTERN
#define SORTED_CONTAINER META_CONTAINER_EXTERN
#include "language/LanguageContainerList.inl"
#undef SORTED_CONTAINER
#undef CONTAINER
