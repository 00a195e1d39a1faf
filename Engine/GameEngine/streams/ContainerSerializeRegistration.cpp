#include "streams/ContainerSerializeRegistration.h"

#include "streams/ContainerSerialize.h"
#include "containers/StringCompareCaseInsensitive.h"
#include "core/math/Color.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"

void RegisterContainerSerializeOperations()
{
    RegisterContainerSerialize<DCArray<bool>>();
    RegisterContainerSerialize<DCArray<int>>();
    RegisterContainerSerialize<DCArray<unsigned int>>();
    RegisterContainerSerialize<DCArray<unsigned char>>();
    RegisterContainerSerialize<DCArray<unsigned short>>();
    RegisterContainerSerialize<DCArray<unsigned long>>();
    RegisterContainerSerialize<DCArray<float>>();
    RegisterContainerSerialize<DCArray<String>>();
    RegisterContainerSerialize<DCArray<Symbol>>();
    RegisterContainerSerialize<DCArray<Color>>();
    RegisterContainerSerialize<DCArray<Vector2>>();
    RegisterContainerSerialize<DCArray<Vector3>>();
    RegisterContainerSerialize<DCArray<DCArray<String>>>();
    RegisterContainerSerialize<DCArray<Map<String, String>>>();

    RegisterContainerSerialize<List<bool>>();
    RegisterContainerSerialize<List<int>>();
    RegisterContainerSerialize<List<unsigned int>>();
    RegisterContainerSerialize<List<float>>();
    RegisterContainerSerialize<List<String>>();
    RegisterContainerSerialize<List<Symbol>>();
    RegisterContainerSerialize<List<Color>>();
    RegisterContainerSerialize<List<Vector3>>();
    RegisterContainerSerialize<List<List<Symbol>>>();
    RegisterContainerSerialize<List<DCArray<String>>>();
    RegisterContainerSerialize<List<Map<String, String>>>();

    RegisterContainerSerialize<Map<int, int>>();
    RegisterContainerSerialize<Map<int, String>>();
    RegisterContainerSerialize<Map<int, Symbol>>();
    RegisterContainerSerialize<Map<unsigned int, unsigned int>>();
    RegisterContainerSerialize<Map<unsigned int, Set<Symbol>>>();
    RegisterContainerSerialize<Map<String, bool>>();
    RegisterContainerSerialize<Map<String, float>>();
    RegisterContainerSerialize<Map<String, int>>();
    RegisterContainerSerialize<Map<String, String>>();
    RegisterContainerSerialize<Map<String, Vector3>>();
    RegisterContainerSerialize<Map<String, DCArray<String>>>();
    RegisterContainerSerialize<Map<String, DCArray<unsigned char>>>();
    RegisterContainerSerialize<Map<String, Map<String, DCArray<String>>>>();
    RegisterContainerSerialize<Map<String, Set<String>>>();
    RegisterContainerSerialize<Map<String, Set<Symbol>>>();
    RegisterContainerSerialize<Map<String, Set<Symbol>, StringCompareCaseInsensitive>>();
    RegisterContainerSerialize<Map<Symbol, bool>>();
    RegisterContainerSerialize<Map<Symbol, int>>();
    RegisterContainerSerialize<Map<Symbol, String>>();
    RegisterContainerSerialize<Map<Symbol, Symbol>>();
    RegisterContainerSerialize<Map<Symbol, Map<Symbol, int>>>();

    RegisterContainerSerialize<Set<int>>();
    RegisterContainerSerialize<Set<String>>();
    RegisterContainerSerialize<Set<Symbol>>();
    RegisterContainerSerialize<Set<String, StringCompareCaseInsensitive>>();

    RegisterContainerSerialize<Deque<int>>();

    RegisterContainerSerialize<SArray<float, 3>>();
    RegisterContainerSerialize<SArray<float, 9>>();
    RegisterContainerSerialize<SArray<int, 3>>();
    RegisterContainerSerialize<SArray<int, 4>>();
    RegisterContainerSerialize<SArray<unsigned int, 3>>();
}
