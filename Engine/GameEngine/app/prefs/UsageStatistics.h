#pragma once

// Usage statistics kept in the global preferences: launches and clean shutdowns counted, the time
// of this run and of every run, and the machine the game last ran on.

class PropertySet;

// A launch: "Usage Launch Count" plus 1 (missing counts as 0), then the machine texts ("Usage OS",
// "Usage CPU", "Usage GPU", "Usage Device Type", "Usage Device Model", "Usage Device Name") from
// the platform object (empty texts without one, the PC's device names).
void RecordUsageLaunch(PropertySet& prefs);
// A shutdown that is no restart: "Usage Shutdown Count" plus 1, "Usage Session Execution Time" the
// run's seconds and "Usage Total Execution Time" plus them (missing counts as 0).
void RecordUsageShutdown(PropertySet& prefs, float sessionSeconds);
