// The map and set descriptions compiled once for the whole program (split from
// meta/ContainerInstantiations.cpp to keep each file quick to compile).

#include "meta/ContainerInstantiations.h"

#include "containers/Map.h"
#include "containers/Set.h"
#include "containers/StringCompareCaseInsensitive.h"
#include "core/math/Color.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "core/math/Vector3.h"
#include "meta/MetaClassDescription.h"

template struct MetaTypeDescriber<Map<int, int, std::less<int>>>;
template struct MetaTypeDescriber<Map<int, String, std::less<int>>>;
template struct MetaTypeDescriber<Map<int, Symbol, std::less<int>>>;
template struct MetaTypeDescriber<Map<String, bool, std::less<String>>>;
template struct MetaTypeDescriber<Map<String, float, std::less<String>>>;
template struct MetaTypeDescriber<Map<String, int, std::less<String>>>;
template struct MetaTypeDescriber<Map<String, String, std::less<String>>>;
template struct MetaTypeDescriber<Map<String, Vector3, std::less<String>>>;
template struct MetaTypeDescriber<Map<Symbol, bool, std::less<Symbol>>>;
template struct MetaTypeDescriber<Map<Symbol, int, std::less<Symbol>>>;
template struct MetaTypeDescriber<Map<Symbol, String, std::less<Symbol>>>;
template struct MetaTypeDescriber<Map<Symbol, Symbol, std::less<Symbol>>>;

template struct MetaTypeDescriber<Set<int, std::less<int>>>;
template struct MetaTypeDescriber<Set<String, std::less<String>>>;
template struct MetaTypeDescriber<Set<Symbol, std::less<Symbol>>>;
template struct MetaTypeDescriber<Set<String, StringCompareCaseInsensitive>>;

