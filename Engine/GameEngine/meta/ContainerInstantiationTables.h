#pragma once

// The container instantiations that start-up registration describes in its last stage.

// Builds the descriptions of the registered container instantiations, in their order (repeating it
// builds nothing new).
void RegisterContainerInstantiationTables();
