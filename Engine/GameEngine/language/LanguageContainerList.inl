// The container instantiations of the localised lines, expanded like
// meta/ContainerInstantiationList.inl (CONTAINER for sequences) in language/LanguageResDescription.cpp.
// New lines go at the end.
//
// (No include guard: the file is included once per expansion.)

CONTAINER(DCArray<LanguageResLocal>)
