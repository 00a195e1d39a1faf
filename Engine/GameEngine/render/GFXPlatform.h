#pragma once

// The back-end-neutral face of the graphics platform: start and stop it, bracket the recording of a
// frame, ask how far the GPU has got and wait for it, and read the GPU memory statistics. Each
// operation forwards to the platform context (render/d3d11/GFXPlatformContext_DX11.h) or reads one
// of its fields; without a context they answer a neutral value instead of failing.

#include <cstdint>

class GFXPlatformContext_DX11;
struct GFXPlatformBuffer;
struct GFXPlatformInputLayout;
struct GFXPlatformObject;
struct GFXPlatformProgram;
struct GFXPlatformShader;
struct GPUMemoryStats;

// Makes the platform context for the device that exists, then hands the context's secondary job
// limit (8) to the job scheduler. False when the context cannot be made.
bool StartGFXPlatform();
// Hands the existing context's secondary job limit to the job scheduler again: a restart in place
// keeps the context but makes a new scheduler, which lets no worker make device objects until told.
void ApplyGFXPlatformJobLimit();
// Destroys the platform context when one exists.
void StopGFXPlatform();

// Called while the context is made: clears the capability bits, the limit, the memory statistics,
// the tables, the next fence value and the frame-recording flag, then fills the semantic and the
// vertex element format tables.
void InitGFXPlatformContextBase(GFXPlatformContext_DX11& context);

// Around recording one frame's commands.
void BeginFrameRecording();
void EndFrameRecording();
bool IsRecordingFrame();

GFXPlatformContext_DX11* GetPlatformContext();

// The next fence value to issue; 0 without a context.
uint32_t GetGPUFrameFence();
// The completed fence value after polling the fences (flushing the device context when asked).
uint32_t GetCompletedGPUFence(bool flush);
// True without a context, for a fence not issued yet, or when the GPU has passed it.
bool IsGPUFenceComplete(uint32_t fence, bool flush);
// Polls with flushing, backing off, until the GPU has passed the fence; returns at once without a
// context or for a fence not issued yet. No time limit.
void WaitForGPUFence(uint32_t fence);

// The live statistics of the context, or a block that stays zero without one.
GPUMemoryStats& GetGPUMemoryStats();

// The bytes a platform object record counts; 0 for null.
uint32_t GetPlatformObjectBytes(const GFXPlatformObject* record);

// The releases of the platform object records (null is ignored): each deletes its record.
void ReleasePlatformShader(GFXPlatformShader* shader);
void ReleasePlatformProgram(GFXPlatformProgram* program);
void ReleasePlatformInputLayout(GFXPlatformInputLayout* layout);
// The release of the record's kind (shader, program, buffer, input layout); nothing for null or
// another kind.
void ReleasePlatformObject(GFXPlatformObject* record);

// Copies `bytes` bytes from the start of the buffer's current copy to the destination (a buffer
// made readable by the CPU); false when it cannot be read.
bool ReadBackBuffer(void* destination, uint32_t bytes, GFXPlatformBuffer* buffer);
