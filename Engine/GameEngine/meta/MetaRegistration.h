#pragma once

// The reflection layer's part of the start-up type registration, run on the main thread before the
// engine starts other threads (and again after a shutdown and restart).

// The reflection layer's types as start-up describes them (RegisterMetaLayerTypes): the ten
// run-time-named integers, the intrinsic operation registrars, the core value types and enum
// wrappers and the container list. Re-running it adds nothing.
void RegisterIntrinsicMetaTypes();
