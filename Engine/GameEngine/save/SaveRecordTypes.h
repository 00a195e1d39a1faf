#pragma once

// Start-up: builds the descriptions of the save-game record, its agent records and their array, with
// the array's stream operations, and the typed handles of the record.
void RegisterSaveRecordTypes();
