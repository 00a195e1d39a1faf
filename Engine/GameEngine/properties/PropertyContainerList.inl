// The container instantiations of the property layer, expanded like meta/ContainerInstantiationList.inl
// (CONTAINER for sequences, SORTED_CONTAINER for maps and sets): extern declarations in
// properties/PropertyContainers.h, compiled descriptions, start-up rows and stream operations in
// properties/PropertyContainers.cpp. New lines go at the end.
//
// (No include guard: the file is included once per expansion.)

CONTAINER(DCArray<DCArray<PropertySet>>)
CONTAINER(DCArray<Handle<PropertySet>>)
CONTAINER(DCArray<PropertySet>)
CONTAINER(List<Handle<PropertySet>>)
CONTAINER(List<List<PropertySet>>)
CONTAINER(List<PropertySet>)
SORTED_CONTAINER(Map<int, PropertySet, std::less<int>>)
SORTED_CONTAINER(Map<String, PropertySet, std::less<String>>)
SORTED_CONTAINER(Map<String, Handle<PropertySet>, std::less<String>>)
SORTED_CONTAINER(Set<Handle<PropertySet>, std::less<Handle<PropertySet>>>)
CONTAINER(List<PropertySetParentInfo>)
