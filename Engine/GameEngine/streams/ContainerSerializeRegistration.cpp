#include "streams/ContainerSerializeRegistration.h"

#include "containers/StringCompareCaseInsensitive.h"
#include "core/math/Color.h"
#include "core/math/TRange.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "core/object/DlgObjID.h"
#include "meta/ContainerInstantiations.h"
#include "streams/ContainerSerialize.h"

void RegisterContainerSerializeOperations()
{
#define CONTAINER STREAM_CONTAINER_SERIALIZE
#define SORTED_CONTAINER STREAM_CONTAINER_SERIALIZE
#include "meta/ContainerInstantiationList.inl"
#undef SORTED_CONTAINER
#undef CONTAINER
}
