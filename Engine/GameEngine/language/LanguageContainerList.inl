// The container instantiations of the localised lines and languages, expanded like
// meta/ContainerInstantiationList.inl (CONTAINER for sequences, SORTED_CONTAINER for maps and
// sets): extern declarations in language/LanguageContainers.h, compiled descriptions, start-up rows
// and stream operations in language/LanguageResDescription.cpp. New lines go at the end.
//
// (No include guard: the file is included once per expansion.)

CONTAINER(DCArray<LanguageResLocal>)
SORTED_CONTAINER(Map<Symbol, Localization::Language, std::less<Symbol>>)
SORTED_CONTAINER(Map<ulong32, LanguageRes, std::less<ulong32>>)
CONTAINER(DCArray<ProjectDatabaseIDPair>)
SORTED_CONTAINER(Map<int, LanguageResource, std::less<int>>)
CONTAINER(DCArray<LanguageLookupMap::DlgIDSet>)
SORTED_CONTAINER(Map<Symbol, DCArray<LanguageResLocal>, std::less<Symbol>>)
CONTAINER(DCArray<Ptr<Note::Entry>>)
SORTED_CONTAINER(Map<int, Ptr<Note>, std::less<int>>)
SORTED_CONTAINER(Map<Symbol, PhonemeTable::PhonemeEntry, std::less<Symbol>>)
SORTED_CONTAINER(Map<String, PhonemeTable::PhonemeEntry, std::less<String>>)
