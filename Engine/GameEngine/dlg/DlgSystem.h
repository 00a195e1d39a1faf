#pragma once

// Whether the dialog graphs run rather than the legacy dialogs: the dialog system's switch
// (dlg/DlgSystemSettings.h), read from "dialog_system_info.prop" on first use.
bool IsDlgSystemEnabled();
