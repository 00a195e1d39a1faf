#pragma once

// Start-up: builds the descriptions of the locomotion database, its animation records and their
// containers, with the containers' stream operations; then the blend-graph records at their places
// of the master registration.
void RegisterMovementRecordTypes();
void RegisterBlendGraphTypes();
