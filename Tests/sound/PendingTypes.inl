// Types of the catalogue (support/RegisteredTypeCatalogue.inl) that this folder's subsystems own
// and start-up registration does not describe yet. An owner that lands a type deletes its line here
// (Tests/engine/TypeRegistrationCompletenessTest.cpp fails while a described type is still listed).
// Enum wrappers marked "described with" exist already and are described once their holder is.

PENDING("FootSteps::FootstepBank", "sound")
PENDING("Footsteps2::FootstepBank", "sound")
PENDING("Map<SoundFootsteps::EnumMaterial,DCArray<Handle<SoundData>>,less<SoundFootsteps::EnumMaterial>>", "containers")
PENDING("Map<SoundFootsteps::EnumMaterial,int,less<SoundFootsteps::EnumMaterial>>", "containers")
PENDING("Map<SoundFootsteps::EnumMaterial,SoundEventName<0>,less<SoundFootsteps::EnumMaterial>>", "containers")
PENDING("Map<Symbol,FootSteps::FootstepBank,less<Symbol>>", "sound")
PENDING("Map<Symbol,Footsteps2::FootstepBank,less<Symbol>>", "sound")
