#pragma once

// The container descriptions compiled once, in meta/ContainerInstantiations.cpp (included by
// meta/ContainerDescriber.h; other instantiations are built where they are used).

#include <functional>

#include "meta/MetaClassDescription.h"

class String;
class Symbol;
struct Color;
struct Vector2;
struct Vector3;

extern template struct MetaTypeDescriber<DCArray<bool>>;
extern template struct MetaTypeDescriber<DCArray<int>>;
extern template struct MetaTypeDescriber<DCArray<unsigned int>>;
extern template struct MetaTypeDescriber<DCArray<unsigned char>>;
extern template struct MetaTypeDescriber<DCArray<unsigned short>>;
extern template struct MetaTypeDescriber<DCArray<unsigned long>>;
extern template struct MetaTypeDescriber<DCArray<float>>;
extern template struct MetaTypeDescriber<DCArray<String>>;
extern template struct MetaTypeDescriber<DCArray<Symbol>>;
extern template struct MetaTypeDescriber<DCArray<Color>>;
extern template struct MetaTypeDescriber<DCArray<Vector2>>;
extern template struct MetaTypeDescriber<DCArray<Vector3>>;
extern template struct MetaTypeDescriber<DCArray<DCArray<String>>>;

extern template struct MetaTypeDescriber<List<bool>>;
extern template struct MetaTypeDescriber<List<int>>;
extern template struct MetaTypeDescriber<List<unsigned int>>;
extern template struct MetaTypeDescriber<List<float>>;
extern template struct MetaTypeDescriber<List<String>>;
extern template struct MetaTypeDescriber<List<Symbol>>;
extern template struct MetaTypeDescriber<List<Color>>;
extern template struct MetaTypeDescriber<List<Vector3>>;
extern template struct MetaTypeDescriber<List<List<Symbol>>>;
extern template struct MetaTypeDescriber<List<DCArray<String>>>;

extern template struct MetaTypeDescriber<Map<int, int, std::less<int>>>;
extern template struct MetaTypeDescriber<Map<int, String, std::less<int>>>;
extern template struct MetaTypeDescriber<Map<int, Symbol, std::less<int>>>;
extern template struct MetaTypeDescriber<Map<String, bool, std::less<String>>>;
extern template struct MetaTypeDescriber<Map<String, float, std::less<String>>>;
extern template struct MetaTypeDescriber<Map<String, int, std::less<String>>>;
extern template struct MetaTypeDescriber<Map<String, String, std::less<String>>>;
extern template struct MetaTypeDescriber<Map<String, Vector3, std::less<String>>>;
extern template struct MetaTypeDescriber<Map<Symbol, bool, std::less<Symbol>>>;
extern template struct MetaTypeDescriber<Map<Symbol, int, std::less<Symbol>>>;
extern template struct MetaTypeDescriber<Map<Symbol, String, std::less<Symbol>>>;
extern template struct MetaTypeDescriber<Map<Symbol, Symbol, std::less<Symbol>>>;

extern template struct MetaTypeDescriber<Set<int, std::less<int>>>;
extern template struct MetaTypeDescriber<Set<String, std::less<String>>>;
extern template struct MetaTypeDescriber<Set<Symbol, std::less<Symbol>>>;
extern template struct MetaTypeDescriber<Set<String, StringCompareCaseInsensitive>>;

extern template struct MetaTypeDescriber<Deque<int>>;

extern template struct MetaTypeDescriber<SArray<float, 3>>;
extern template struct MetaTypeDescriber<SArray<float, 9>>;
extern template struct MetaTypeDescriber<SArray<int, 3>>;
extern template struct MetaTypeDescriber<SArray<int, 4>>;
extern template struct MetaTypeDescriber<SArray<unsigned int, 3>>;

// The instantiations that the descriptions of render, scene, resource, language and dialog types
// use as members, compiled in meta/ContainerInstantiationsMembers.cpp (those whose element types
// exist; the rest wait in meta/ContainerRegistrationTable.cpp).
extern template struct MetaTypeDescriber<Map<unsigned int, unsigned int, std::less<unsigned int>>>;
extern template struct MetaTypeDescriber<SArray<TRange<float>, 3>>;

// Builds the container descriptions of start-up in their fixed order (those whose element types
// exist yet; the table in the .cpp lists the ones still waiting for their owners).
void RegisterContainerTypes();
