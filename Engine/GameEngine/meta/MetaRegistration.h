#pragma once

// The reflection layer's part of the start-up type registration, run on the main thread before the
// engine starts other threads (and again after a shutdown and restart).

// Builds the ten run-time-named integer descriptions, then runs the intrinsic operation registrars
// in the engine's order: to-string, from-string, state CRC, equivalence, conversion, comparison,
// arithmetic. Re-running it adds nothing.
void RegisterIntrinsicMetaTypes();

// Builds the descriptions of the core value and base types (Symbol, vectors, Color, ColorHDR,
// Quaternion, Flags, the text alignment types, ContainerInterface, Ptr<PtrBase>, UID::Owner), of
// DebugString, and of the value types and enum wrappers of the type-description builders
// (Transform, TRange<float>, BoundingBox, Sphere, BitSetBase<1> and <2>, ToolProps,
// RenderSwizzleParams, EnumMeshDebugRenderType, EnumPlatformType, RecordingUtils::EnumRecordingStatus).
void RegisterCoreValueMetaTypes();
