// The container instantiations of the second-generation lip sync, expanded like
// meta/ContainerInstantiationList.inl (CONTAINER for sequences, SORTED_CONTAINER for maps and sets):
// extern declarations in language/LipSync2Containers.h, compiled descriptions, start-up rows and
// stream operations in language/LipSync2Containers.cpp. New lines go at the end.
//
// (No include guard: the file is included once per expansion.)

CONTAINER(DCArray<Range>)
SORTED_CONTAINER(Map<PlaybackController*, LipSync2::PhonemeAnimationData, std::less<PlaybackController*>>)
SORTED_CONTAINER(Map<Handle<PhonemeTable>, Ptr<PlaybackController>, std::less<Handle<PhonemeTable>>>)
SORTED_CONTAINER(Map<String, ChoreAgent*, std::less<String>>)
