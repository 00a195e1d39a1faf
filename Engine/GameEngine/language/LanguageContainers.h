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
#include "language/PhonemeTable.h"
#include "resources/language/LanguageResLocal.h"

#define CONTAINER_LIST "language/LanguageContainerList.inl"
#include "streams/ContainerListDeclarations.inl"
