#include "streams/MetaStream_JSONBuffer.h"

#include "meta/MetaDescriptionTables.h"
#include <cstddef>
#include <cstdint>
#include <new>

bool JSONBuffer::Allocate(uint64_t size)
{
    delete[] mpData;
    mpData = nullptr;
    mSize = 0;
    if (size > SIZE_MAX - 1)
        return false;
    mpData = new (std::nothrow) uint8_t[size ? static_cast<size_t>(size) : 1]();
    if (mpData == nullptr)
        return false;
    mSize = size;
    return true;
}

void MetaTypeDescriber<JSONBuffer>::Describe(MetaClassDescription* pDescription)
{
    // Made and destroyed through the description, never copied.
    BeginDescription<JSONBuffer>(pDescription, "JSONBuffer");
}
