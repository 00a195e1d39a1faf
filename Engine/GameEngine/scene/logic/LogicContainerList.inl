// The container instantiations of logic groups and rules, expanded like
// meta/ContainerInstantiationList.inl (CONTAINER for sequences, SORTED_CONTAINER for maps and sets)
// in scene/logic/LogicTypeDescriptions.cpp. New lines go at the end.
//
// (No include guard: the file is included once per expansion.)

CONTAINER(DCArray<LogicGroup>)
SORTED_CONTAINER(Map<String, LogicGroup::LogicItem, std::less<String>>)
SORTED_CONTAINER(Map<String, Rule*, std::less<String>>)
CONTAINER(DCArray<Handle<Rules>>)
CONTAINER(List<Handle<Rules>>)
