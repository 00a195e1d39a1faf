// The array, list, deque and fixed-array descriptions compiled once for the whole program (maps
// and sets: meta/ContainerInstantiationsTrees.cpp), and the start-up list.

#include "meta/ContainerInstantiations.h"

#include "containers/DCArray.h"
#include "containers/Deque.h"
#include "containers/List.h"
#include "containers/SArray.h"
#include "core/math/Color.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "meta/ContainerRegistrationTable.h"
#include "meta/MetaClassDescription.h"

template struct MetaTypeDescriber<DCArray<bool>>;
template struct MetaTypeDescriber<DCArray<int>>;
template struct MetaTypeDescriber<DCArray<unsigned int>>;
template struct MetaTypeDescriber<DCArray<unsigned char>>;
template struct MetaTypeDescriber<DCArray<unsigned short>>;
template struct MetaTypeDescriber<DCArray<unsigned long>>;
template struct MetaTypeDescriber<DCArray<float>>;
template struct MetaTypeDescriber<DCArray<String>>;
template struct MetaTypeDescriber<DCArray<Symbol>>;
template struct MetaTypeDescriber<DCArray<Color>>;
template struct MetaTypeDescriber<DCArray<Vector2>>;
template struct MetaTypeDescriber<DCArray<Vector3>>;
template struct MetaTypeDescriber<DCArray<DCArray<String>>>;

template struct MetaTypeDescriber<List<bool>>;
template struct MetaTypeDescriber<List<int>>;
template struct MetaTypeDescriber<List<unsigned int>>;
template struct MetaTypeDescriber<List<float>>;
template struct MetaTypeDescriber<List<String>>;
template struct MetaTypeDescriber<List<Symbol>>;
template struct MetaTypeDescriber<List<Color>>;
template struct MetaTypeDescriber<List<Vector3>>;
template struct MetaTypeDescriber<List<List<Symbol>>>;
template struct MetaTypeDescriber<List<DCArray<String>>>;

template struct MetaTypeDescriber<Deque<int>>;

template struct MetaTypeDescriber<SArray<float, 3>>;
template struct MetaTypeDescriber<SArray<float, 9>>;
template struct MetaTypeDescriber<SArray<int, 3>>;
template struct MetaTypeDescriber<SArray<int, 4>>;
template struct MetaTypeDescriber<SArray<unsigned int, 3>>;

void RegisterContainerTypes()
{
    size_t count = 0;
    const ContainerRegistration* rows = GetContainerRegistrationTable(count);
    for (size_t i = 0; i < count; ++i)
    {
        if (rows[i].mpGetter)
            rows[i].mpGetter();
    }
}
