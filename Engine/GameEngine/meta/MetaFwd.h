#pragma once

// The names of the type-description layer that lower layers may mention without depending on it:
// a core type can hand out or keep the description of a type (its type id), and declare that its
// own description exists, while the description is built in meta/. Nothing here has a body.

class MetaClassDescription;

// Fills the description of T; specialised by every type with a description of its own.
template <class T>
struct MetaTypeDescriber;

// The one description of T (meta/MetaClassDescription.h).
template <class T>
MetaClassDescription* GetMetaClassDescription();
