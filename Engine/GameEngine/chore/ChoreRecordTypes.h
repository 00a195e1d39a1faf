#pragma once

// Start-up: builds the descriptions of the agent map, its entries and its map of entries, with the
// map's stream operations.
void RegisterChoreRecordTypes();
