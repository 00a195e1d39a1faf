#pragma once

// The shell's cloud sync steps: the start reached from the user location's step (the preferences'
// startCloudSync slot, filled with the platform's hooks), the transfer queue's frame step and the
// cloud part of the network services' shutdown.

// Makes the cloud sync manager (its folders "<CloudUser>/" and "<CloudUserSpace>/", the transfer
// queue, and the locations restored from their manifests).
void StartEngineCloudSync();
// Frame step 7.33: sends the Commit requests whose busy wait is over.
bool UpdateCloudSync();
// Frame step 7.33: finishes a done transfer and starts the next.
bool UpdateCloudSyncTransfers();
// At the network services' shutdown, after the HTTP client has stopped every transfer.
void ShutdownCloudSyncTransfers();
