#pragma once

// The animated value types of the master type registration: the group registrar of stage 4 that
// describes, for each key type in the engine's order, KeyframedValue<T>, CompressedKeys<T> and
// SingleValue<T> (with their interfaces, keys and key arrays), so that stored data can name them
// before any exists.

class MetaClassDescription;

// Describes every registered animated value type; answers the last description it asked for.
MetaClassDescription* RegisterAnimatedValueTypes();
// The animation layer's contribution to the master registration.
void ContributeAnimationMetaTypes();
