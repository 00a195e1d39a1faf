#pragma once

// Diagnostics of the object streams: one line on the engine console with a level and a category
// (nothing when there is no console). No behaviour depends on their text.
void MetaStreamPrint(int level, const char* pCategory, const char* pFormat, ...) __attribute__((format(printf, 3, 4)));
