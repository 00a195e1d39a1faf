#pragma once

// Diagnostics of the reflection layer go to the engine console (nothing when there is none).
void MetaConsolePrint(const char* pFormat, ...) __attribute__((format(printf, 1, 2)));
