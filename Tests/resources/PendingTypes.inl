// Types of the catalogue (support/RegisteredTypeCatalogue.inl) that this folder's subsystems own
// and start-up registration does not describe yet. An owner that lands a type deletes its line here
// (Tests/engine/TypeRegistrationCompletenessTest.cpp fails while a described type is still listed).
// Enum wrappers marked "described with" exist already and are described once their holder is.

PENDING("Handle<EventStorage>", "typed handles of EventStorage")
PENDING("Handle<PreloadPackage::RuntimeDataDialog>", "typed handles of PreloadPackage::RuntimeDataDialog")
PENDING("Handle<PreloadPackage::RuntimeDataScene>", "typed handles of PreloadPackage::RuntimeDataScene")
PENDING("Handle<ResourceBundle>", "typed handles of ResourceBundle")
PENDING("Map<PreloadPackage::ResourceKey,PreloadPackage::ResourceSeenTimes,less<PreloadPackage::ResourceKey>>", "resources")
PENDING("Map<Symbol,PreloadPackage::ResourceSeenTimes,less<Symbol>>", "resources")
