// The container instantiations of the footstep modules, expanded like meta/ContainerInstantiationList.inl
// (CONTAINER for sequences, SORTED_CONTAINER for maps and sets): extern declarations in
// movement/FootstepContainers.h, compiled descriptions, start-up rows and stream operations in
// movement/FootstepContainers.cpp. New lines go at the end.
//
// (No include guard: the file is included once per expansion.)

SORTED_CONTAINER(Map<SoundFootsteps::EnumMaterial, DCArray<Handle<SoundData>>, std::less<SoundFootsteps::EnumMaterial>>)
SORTED_CONTAINER(Map<Symbol, FootSteps::FootstepBank, std::less<Symbol>>)
SORTED_CONTAINER(Map<Symbol, Footsteps2::FootstepBank, std::less<Symbol>>)
SORTED_CONTAINER(Map<SoundFootsteps::EnumMaterial, int, std::less<SoundFootsteps::EnumMaterial>>)
SORTED_CONTAINER(Map<SoundFootsteps::EnumMaterial, SoundEventName<0>, std::less<SoundFootsteps::EnumMaterial>>)
