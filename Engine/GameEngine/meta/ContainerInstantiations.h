#pragma once

// The container descriptions compiled once for the whole program (included by
// meta/ContainerDescriber.h, so every unit that may instantiate a description sees them as
// extern): the lines of meta/ContainerInstantiationList.inl, compiled in
// meta/ContainerInstantiations.cpp and meta/ContainerInstantiationsTrees.cpp. Other
// instantiations are built where they are used, or listed by their owners in lists of their own
// expanded by the macros below.

// std::less, the default comparator of Map and Set, spelled by the sorted lines of the list. <set>
// is the lightest standard header that must define it (std::set<K> orders by it by default);
// <functional> would nearly double what every describing unit reads.
#include <set>

#include "meta/MetaClassDescription.h"

class String;
class Symbol;
class DlgObjID;
struct DlgObjIDLess;
struct Color;
struct Vector2;
struct Vector3;
struct Transform;
struct StringCompareCaseInsensitive;
template <class T>
struct TRange;

// "less<K>" inside the names of sorted containers.
template <class K>
constexpr const char* MetaTemplateNameOf(MetaTypeTag<std::less<K>>)
{
    return "less";
}

// The expansions of a container list (one CONTAINER(type) per line, see the list file).
#define META_CONTAINER_EXTERN(...) extern template struct MetaTypeDescriber<__VA_ARGS__>;
#define META_CONTAINER_INSTANTIATE(...) template struct MetaTypeDescriber<__VA_ARGS__>;
#define META_CONTAINER_GETTER(...) &GetMetaClassDescription<__VA_ARGS__>,

#define CONTAINER META_CONTAINER_EXTERN
#define SORTED_CONTAINER META_CONTAINER_EXTERN
#include "meta/ContainerInstantiationList.inl"
#undef SORTED_CONTAINER
#undef CONTAINER

// Builds the container descriptions of the list in its order (repeating it builds nothing new).
void RegisterContainerTypes();
