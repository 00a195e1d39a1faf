#pragma once

// Start-up: builds the descriptions of the locomotion database, its animation records and their
// containers, with the containers' stream operations.
void RegisterMovementRecordTypes();
