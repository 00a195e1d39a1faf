#pragma once

// The packed tracks' rows of the master type registration.
void ContributePackedTrackMetaTypes();
