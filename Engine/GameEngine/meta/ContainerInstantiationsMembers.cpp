// The container descriptions used as members by the descriptions of render, scene, resource,
// language and dialog types, compiled once (the ones shared with start-up are in
// meta/ContainerInstantiations.cpp).

#include "meta/ContainerInstantiations.h"

#include "containers/DCArray.h"
#include "containers/Map.h"
#include "containers/SArray.h"
#include "meta/MetaClassDescription.h"
#include "core/math/TRange.h"

template struct MetaTypeDescriber<Map<unsigned int, unsigned int, std::less<unsigned int>>>;
template struct MetaTypeDescriber<SArray<TRange<float>, 3>>;
