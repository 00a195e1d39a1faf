#pragma once

// Whether the newer dialog system runs ("dialog_system_info.prop" key "Dialog System Version" 2).
// Until the dialog run time is built it never does: the legacy dialogs are in use and the
// selector of the newer language databases follows the older database's name.
bool IsDlgSystemEnabled();
