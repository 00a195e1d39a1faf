// The container instantiations of the sound layer, expanded like meta/ContainerInstantiationList.inl
// (CONTAINER for sequences, SORTED_CONTAINER for maps and sets): extern declarations in
// sound/SoundContainers.h, compiled descriptions, start-up rows and stream operations in
// sound/SoundContainers.cpp. New lines go at the end.
//
// (No include guard: the file is included once per expansion.)

SORTED_CONTAINER(Map<String, SoundBusSystem::BusDescription, std::less<String>>)
SORTED_CONTAINER(Map<Symbol, float, std::less<Symbol>>)
SORTED_CONTAINER(Map<Symbol, Handle<SoundBusSnapshot::Snapshot>, std::less<Symbol>>)
CONTAINER(DCArray<FileName<SoundEventBankDummy>>)
SORTED_CONTAINER(Set<FileName<SoundEventBankDummy>, std::less<FileName<SoundEventBankDummy>>>)
SORTED_CONTAINER(Map<Symbol, SoundBankWaveMapEntry, std::less<Symbol>>)
CONTAINER(DCArray<Handle<SoundData>>)
CONTAINER(List<Handle<SoundData>>)
CONTAINER(DCArray<Handle<AudioData>>)
CONTAINER(List<Handle<AudioData>>)
CONTAINER(DCArray<SoundAmbience::EventContext>)
