// The container instantiations of the meta layer, one line each: CONTAINER(type) for arrays,
// lists, deques and fixed arrays, SORTED_CONTAINER(type) for maps and sets (compiled in a unit of
// their own, to keep each unit quick to build). This one list is expanded wherever the
// instantiations are needed, by defining both macros before including it:
//
//   meta/ContainerInstantiations.h        META_CONTAINER_EXTERN       extern template declarations
//   meta/ContainerInstantiations.cpp      META_CONTAINER_INSTANTIATE  the sequences, compiled once
//   meta/ContainerInstantiationsTrees.cpp META_CONTAINER_INSTANTIATE  the maps and sets
//   meta/ContainerRegistrationTable.cpp   META_CONTAINER_GETTER       the start-up registration rows
//   streams/ContainerSerializeRegistration.cpp  STREAM_CONTAINER_SERIALIZE  Serialize, SerializeComplete
//
// The lines are in start-up registration order (new lines go at the end; tests hold the order).
// Sorted containers spell their comparator, since the default argument of Map and Set is not
// visible where the list is declared. Every element type of every line exists in or below this
// layer, and a nested container is listed itself.
//
// A type owned by a subsystem above this layer never appears here, not even as a waiting line:
// the owner adds its instantiations in its own folder when it lands, with a list file of its own
// expanded by the same macros. For example the scene subsystem would keep
//
//   scene/SceneContainerList.inl:  CONTAINER(DCArray<Handle<Scene>>)
//                                  CONTAINER(List<Handle<Scene>>)
//   scene/SceneContainers.h:       #define CONTAINER META_CONTAINER_EXTERN
//                                  #include "scene/SceneContainerList.inl"
//                                  #undef CONTAINER
//   scene/SceneContainers.cpp:     the same with META_CONTAINER_INSTANTIATE, and a getter table
//                                  (META_CONTAINER_GETTER) that its start-up row hands to
//                                  RegisterContainerDescriptions before expanding the list once
//                                  more with STREAM_CONTAINER_SERIALIZE.
//
// (No include guard: the file is included once per expansion.)

CONTAINER(DCArray<bool>)
CONTAINER(DCArray<Color>)
CONTAINER(DCArray<DCArray<String>>)
CONTAINER(DCArray<float>)
CONTAINER(DCArray<Map<String, String, std::less<String>>>)
CONTAINER(DCArray<int>)
CONTAINER(DCArray<String>)
CONTAINER(DCArray<Symbol>)
CONTAINER(DCArray<unsigned char>)
CONTAINER(DCArray<Vector3>)
CONTAINER(List<bool>)
CONTAINER(List<Color>)
CONTAINER(List<DCArray<String>>)
CONTAINER(List<List<Symbol>>)
CONTAINER(List<float>)
CONTAINER(List<Map<String, String, std::less<String>>>)
CONTAINER(List<int>)
CONTAINER(List<String>)
CONTAINER(List<unsigned int>)
CONTAINER(List<Vector3>)
SORTED_CONTAINER(Map<String, DCArray<unsigned char>, std::less<String>>)
SORTED_CONTAINER(Map<DlgObjID, int, DlgObjIDLess>)
SORTED_CONTAINER(Map<int, int, std::less<int>>)
SORTED_CONTAINER(Map<int, String, std::less<int>>)
SORTED_CONTAINER(Map<int, Symbol, std::less<int>>)
SORTED_CONTAINER(Map<String, bool, std::less<String>>)
SORTED_CONTAINER(Map<String, float, std::less<String>>)
SORTED_CONTAINER(Map<String, int, std::less<String>>)
SORTED_CONTAINER(Map<String, Map<String, DCArray<String>, std::less<String>>, std::less<String>>)
SORTED_CONTAINER(Map<String, Set<String, std::less<String>>, std::less<String>>)
SORTED_CONTAINER(Map<String, Set<Symbol, std::less<Symbol>>, std::less<String>>)
SORTED_CONTAINER(Map<String, String, std::less<String>>)
SORTED_CONTAINER(Map<Symbol, bool, std::less<Symbol>>)
SORTED_CONTAINER(Map<Symbol, int, std::less<Symbol>>)
SORTED_CONTAINER(Map<Symbol, Symbol, std::less<Symbol>>)
SORTED_CONTAINER(Map<Symbol, String, std::less<Symbol>>)
SORTED_CONTAINER(Map<String, DCArray<String>, std::less<String>>)
SORTED_CONTAINER(Map<String, Vector3, std::less<String>>)
SORTED_CONTAINER(Map<unsigned int, Set<Symbol, std::less<Symbol>>, std::less<unsigned int>>)
SORTED_CONTAINER(Map<Symbol, Map<Symbol, int, std::less<Symbol>>, std::less<Symbol>>)
SORTED_CONTAINER(Map<String, Set<Symbol, std::less<Symbol>>, StringCompareCaseInsensitive>)
SORTED_CONTAINER(Set<Symbol, std::less<Symbol>>)
SORTED_CONTAINER(Set<int, std::less<int>>)
SORTED_CONTAINER(Set<String, std::less<String>>)
CONTAINER(DCArray<unsigned int>)
CONTAINER(DCArray<unsigned short>)
CONTAINER(DCArray<unsigned long>)
CONTAINER(DCArray<Vector2>)
CONTAINER(List<Symbol>)
SORTED_CONTAINER(Set<String, StringCompareCaseInsensitive>)
CONTAINER(Deque<int>)
CONTAINER(SArray<float, 3>)
CONTAINER(SArray<float, 9>)
CONTAINER(SArray<int, 3>)
CONTAINER(SArray<int, 4>)
CONTAINER(SArray<unsigned int, 3>)
SORTED_CONTAINER(Map<unsigned int, unsigned int, std::less<unsigned int>>)
CONTAINER(SArray<TRange<float>, 3>)
CONTAINER(DCArray<Transform>)
SORTED_CONTAINER(Set<unsigned int, std::less<unsigned int>>)
