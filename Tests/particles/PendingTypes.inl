// Types of the catalogue (support/RegisteredTypeCatalogue.inl) that this folder's subsystems own
// and start-up registration does not describe yet. An owner that lands a type deletes its line here
// (Tests/engine/TypeRegistrationCompletenessTest.cpp fails while a described type is still listed).
// Enum wrappers marked "described with" exist already and are described once their holder is.

