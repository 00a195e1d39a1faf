// The container instantiations of the dialog data, expanded like meta/ContainerInstantiationList.inl
// (CONTAINER for sequences, SORTED_CONTAINER for maps and sets): extern declarations in
// dlg/DlgContainers.h, compiled descriptions, start-up rows and stream operations in
// dlg/DlgRegistration.cpp. New lines go at the end.
//
// (No include guard: the file is included once per expansion.)

CONTAINER(DCArray<Ptr<DlgChild>>)
CONTAINER(DCArray<DlgNodeExchange::Entry>)
SORTED_CONTAINER(Map<int, DlgLine, std::less<int>>)
CONTAINER(DCArray<Ptr<DlgNode>>)
CONTAINER(DCArray<Ptr<DlgFolder>>)
CONTAINER(DCArray<Ptr<DlgChildSet>>)
CONTAINER(DCArray<Ptr<DlgObjectPropsMap::GroupDefinition>>)
CONTAINER(DCArray<DlgObjID>)
CONTAINER(DCArray<DlgSequenceElemInstanceData>)
CONTAINER(DCArray<DlgParallelElemInstanceData>)
SORTED_CONTAINER(Set<Ptr<DlgChild>>)
SORTED_CONTAINER(Set<Ptr<DlgChildSet>>)
SORTED_CONTAINER(Set<DlgObjID, DlgObjIDLess>)
SORTED_CONTAINER(Set<DlgObjectPropsMap::GroupDefinition>)
CONTAINER(DCArray<Ptr<DlgChoiceInstance>>)
SORTED_CONTAINER(Map<DlgObjID, Ptr<DlgConditionalCaseInstance>, DlgObjIDLess>)
CONTAINER(DCArray<Ptr<DlgNodeInstanceParallel::ElemInstance>>)
CONTAINER(DCArray<Ptr<DlgExecutor>>)
