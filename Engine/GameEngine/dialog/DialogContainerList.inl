// The container instantiations of the legacy dialog elements, expanded like
// meta/ContainerInstantiationList.inl (CONTAINER for sequences, SORTED_CONTAINER for maps): extern
// declarations in dialog/DialogElementContainers.h, compiled descriptions, start-up rows and stream
// operations in dialog/DialogElementRegistration.cpp. New lines go at the end.
//
// (No include guard: the file is included once per expansion.)

SORTED_CONTAINER(Map<int, Ptr<DialogDialog>, std::less<int>>)
SORTED_CONTAINER(Map<int, Ptr<DialogBranch>, std::less<int>>)
SORTED_CONTAINER(Map<int, Ptr<DialogItem>, std::less<int>>)
SORTED_CONTAINER(Map<int, Ptr<DialogExchange>, std::less<int>>)
SORTED_CONTAINER(Map<int, Ptr<DialogLine>, std::less<int>>)
SORTED_CONTAINER(Map<int, Ptr<DialogText>, std::less<int>>)
CONTAINER(DCArray<Ptr<DialogDialog>>)
CONTAINER(DCArray<Ptr<DialogText>>)
CONTAINER(DCArray<Ptr<DialogItem>>)
CONTAINER(DCArray<Ptr<DialogBranch>>)
CONTAINER(DCArray<StyleGuideRef>)
SORTED_CONTAINER(Map<String, StyleGuideRef, std::less<String>>)
SORTED_CONTAINER(Map<int, DialogInstance*, std::less<int>>)
SORTED_CONTAINER(Map<int, DialogManager::Pending, std::less<int>>)
CONTAINER(DCArray<Ptr<DialogBranchInstance>>)
SORTED_CONTAINER(Map<String, DialogDialogInstance*, std::less<String>>)
SORTED_CONTAINER(Map<Symbol, DialogInstance::BGChoreState, std::less<Symbol>>)
