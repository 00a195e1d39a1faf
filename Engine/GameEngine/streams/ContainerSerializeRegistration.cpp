#include "streams/ContainerSerializeRegistration.h"

#include "containers/StringCompareCaseInsensitive.h"
#include "core/math/Color.h"
#include "core/math/TRange.h"
#include "core/math/Transform.h"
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
    RegisterBitSetSerialize<1>();
    RegisterBitSetSerialize<2>();
    RegisterBitSetSerialize<3>();
    RegisterBitSetSerialize<4>();
    RegisterBitSetSerialize<5>();
    RegisterBitSetSerialize<6>();
    RegisterBitSetSerialize<7>();
    RegisterBitSetSerialize<8>();
    RegisterBitSetSerialize<9>();
}
