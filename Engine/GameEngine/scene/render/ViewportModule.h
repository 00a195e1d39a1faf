#pragma once

// The set-up steps of the agent modules whose objects show something in a place of the screen: the
// viewport module (RenderObject_Viewport::OnSetupAgent) and the HLS movie module (AttachHLSMovie),
// each with its module's global handle. Installed and removed together by the scene layer's
// start-up.

bool InstallViewportModule();
void RemoveViewportModule();

// Both modules' steps.
bool InstallViewportModules();
void RemoveViewportModules();
