// Types of the catalogue (support/RegisteredTypeCatalogue.inl) that this folder's subsystems own
// and start-up registration does not describe yet. An owner that lands a type deletes its line here
// (Tests/engine/TypeRegistrationCompletenessTest.cpp fails while a described type is still listed).
// Enum wrappers marked "described with" exist already and are described once their holder is.

PENDING("LanguageLookupMap", "localisation")
PENDING("Localization::Language", "containers")
PENDING("Handle<LanguageDatabase>", "typed handles of LanguageDatabase")
PENDING("Map<Symbol,DCArray<LanguageResLocal>,less<Symbol>>", "localisation")
PENDING("Map<Symbol,Localization::Language,less<Symbol>>", "localisation")
PENDING("Map<int,LanguageResource,less<int>>", "localisation")
PENDING("Map<unsignedlong,LanguageRes,less<unsignedlong>>", "localisation")
