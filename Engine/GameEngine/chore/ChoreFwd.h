#pragma once

// The chore classes by name, and their reference hooks: a chore owns its resources and agents, and
// its record owns the chore, so pointers between them count nothing.

class Chore;
class ChoreAgent;
class ChoreResource;

inline void PtrModifyRefCount(Chore*, int) {}
inline void PtrModifyRefCount(ChoreAgent*, int) {}
inline void PtrModifyRefCount(ChoreResource*, int) {}
