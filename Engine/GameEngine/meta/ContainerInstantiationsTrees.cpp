// The map and set descriptions of meta/ContainerInstantiationList.inl, compiled once for the whole
// program (split from meta/ContainerInstantiations.cpp to keep each unit quick to build).

#include "meta/ContainerInstantiations.h"

#include "containers/DCArray.h"
#include "containers/Map.h"
#include "containers/Set.h"
#include "containers/StringCompareCaseInsensitive.h"
#include "core/math/Vector3.h"
#include "core/object/DlgObjID.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"

#define CONTAINER(...)
#define SORTED_CONTAINER META_CONTAINER_INSTANTIATE
#include "meta/ContainerInstantiationList.inl"
#undef SORTED_CONTAINER
#undef CONTAINER
