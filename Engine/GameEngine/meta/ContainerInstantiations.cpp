// The array, list, deque and fixed-array descriptions of meta/ContainerInstantiationList.inl,
// compiled once for the whole program (maps and sets: meta/ContainerInstantiationsTrees.cpp).

#include "meta/ContainerInstantiations.h"

#include "containers/DCArray.h"
#include "containers/Deque.h"
#include "containers/List.h"
#include "containers/Map.h"
#include "containers/SArray.h"
#include "core/math/Color.h"
#include "core/math/TRange.h"
#include "core/math/Transform.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"

#define CONTAINER META_CONTAINER_INSTANTIATE
#define SORTED_CONTAINER(...)
#include "meta/ContainerInstantiationList.inl"
#undef SORTED_CONTAINER
#undef CONTAINER
