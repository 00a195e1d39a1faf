#pragma once

// The "Text" agent module's set-up step (RenderObject_Text::OnSetupAgent with the module's global
// handle), installed and removed by the text layer's start-up.

bool InstallLegacyTextModule();
void RemoveLegacyTextModule();
