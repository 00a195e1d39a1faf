#pragma once

// Builds the descriptions of the 32 particle entry types and their entry arrays and gives each
// array its serialiser (a start-up row of the particle layer).
void RegisterParticleEntryTypes();
