#pragma once

// Start-up: builds the descriptions of the scene types (Node).
void RegisterSceneTypes();
