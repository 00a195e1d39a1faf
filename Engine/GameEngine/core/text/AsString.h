#pragma once

// The decimal text of a Symbol's value ("%llu"), written into the calling thread's 64-byte text
// ring (three texts of 21 bytes; the fourth call overwrites the first). "[TLS UNAVAILABLE]" on a
// thread without a thread context. Callers use the text at once and do not keep the pointer.

class Symbol;

const char* AsString(const Symbol& symbol);
