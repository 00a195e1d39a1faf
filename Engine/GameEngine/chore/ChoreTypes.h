#pragma once

// Start-up: the chore resource's container descriptions and the descriptions of the chore and its
// records, with the chore's records at their places in the master registration.
void RegisterChoreTypes();
