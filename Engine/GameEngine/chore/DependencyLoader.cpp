#include "chore/DependencyLoader.h"

#include <new>

DependencyLoader<1>::DependencyLoader(const DependencyLoader& other)
{
    *this = other;
}

DependencyLoader<1>& DependencyLoader<1>::operator=(const DependencyLoader& other)
{
    if (this == &other)
        return *this;
    Reset();
    if (other.mpResNames != nullptr)
        mpResNames = new (std::nothrow) DCArray<String>(*other.mpResNames);
    return *this;
}

void DependencyLoader<1>::Reset()
{
    delete mpResNames;
    mpResNames = nullptr;
}

DCArray<String>* DependencyLoader<1>::GetOrCreate()
{
    if (mpResNames == nullptr)
        mpResNames = new (std::nothrow) DCArray<String>();
    return mpResNames;
}

bool operator==(const DependencyLoader<1>& a, const DependencyLoader<1>& b)
{
    if (a.mpResNames == nullptr || b.mpResNames == nullptr)
        return a.mpResNames == b.mpResNames;
    if (a.mpResNames->GetSize() != b.mpResNames->GetSize())
        return false;
    for (int32_t i = 0; i < a.mpResNames->GetSize(); ++i)
    {
        if (!((*a.mpResNames)[i] == (*b.mpResNames)[i]))
            return false;
    }
    return true;
}
