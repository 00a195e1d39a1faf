#pragma once

// The test control of the recording device: configure the next device (adapters, options), choose
// how GPU work completes, inject failures, and read back what happened (call log, context snapshot,
// bytes of a subresource, census of live objects, validation messages, counters). Tests and test
// tools only: the build defines ENGINE_D3D11_RECORDING_CONTROL for them, and engine code that
// includes this header does not compile.

#ifndef ENGINE_D3D11_RECORDING_CONTROL
#error "d3d11/recording/RecordingControl.h is for tests and test tools only"
#endif

#include "d3d11/recording/ContextSnapshot.h"
#include "d3d11/recording/RecordingState.h"

#include <string>
#include <vector>

namespace d3d11rec
{
// Back to the default answers (one adapter, not software, feature level 11_1, 4 GiB; every
// Direct3D 11 option on; fences complete on flush; full log; nothing injected) with an empty log,
// no messages and zero counters. The census is kept: objects still alive stay listed.
void ResetRecording();

// ---- adapters and options, for devices made from now on -----------------------------------------
void SetAdapters(std::vector<AdapterConfig> adapters);
void SetOptions(const D3D11_FEATURE_DATA_D3D11_OPTIONS& options);

// ---- GPU completion ------------------------------------------------------------------------------
// PresentsLate: work completes `presentsLate` presents after the present that followed it.
void SetFenceMode(FenceMode mode, uint32_t presentsLate = 0);
// Completes the work up to the k-th ended query (1-based, counted since ResetRecording).
void CompleteQueriesUpTo(uint32_t k);
// A frame presented (the swap chain's Present calls it).
void NotePresent();
uint64_t SubmittedWork();
uint64_t CompletedWork();

// ---- failure injection -----------------------------------------------------------------------------
void FailDeviceCreation(HRESULT result);
void RefuseDevice1(bool refuse);
// The device's DXGI face finds no adapter.
void HideAdapter(bool hide);
// The n-th creation of that kind from now on fails with E_OUTOFMEMORY (n = 1: the next one).
void FailNthCreation(ObjectKind kind, uint32_t n);
// The next `count` maps (that pass the rules) answer `result`.
void FailMaps(HRESULT result, uint32_t count);
// The next `count` GetData calls answer `result`.
void FailGetData(HRESULT result, uint32_t count);
// The next `count` swap chain presents answer `result` (and present nothing).
void FailPresents(HRESULT result, uint32_t count);

// ---- call log ------------------------------------------------------------------------------------
void SetLogMode(LogMode mode);
// Reads the calls logged after it was made (or last read). Calls are logged only while a cursor
// exists (in the full log mode); with the last one gone the log is emptied.
class CallCursor
{
public:
    CallCursor();
    ~CallCursor();
    CallCursor(const CallCursor&) = delete;
    CallCursor& operator=(const CallCursor&) = delete;
    std::vector<CallRecord> Take();

private:
    size_t mPosition;
};
// How many calls the log keeps with their arguments (none while no cursor exists).
size_t KeptCallRecords();
// How many times a call was made since ResetRecording, in either log mode.
uint32_t CallCount(const char* name);

// ---- what is there ---------------------------------------------------------------------------------
// Live objects of every device (kind and serial), oldest first.
std::vector<CensusEntry> Census();
std::vector<std::string> Messages();
void ClearMessages();
Counters GetCounters();
// What is bound on a recording device's immediate context; false for another context.
bool Snapshot(ID3D11DeviceContext* context, ContextSnapshot& snapshot);
// The bytes of a subresource, tightly packed (rows of whole blocks, no padding); empty for a
// resource that is not the memory device's or a subresource out of range.
std::vector<uint8_t> ReadBack(ID3D11Resource* resource, UINT subresource);

// Holds the immediate context as a call in progress on this thread would, until ReleaseContextClaim.
void ClaimContext(ID3D11DeviceContext* context);
void ReleaseContextClaim(ID3D11DeviceContext* context);
} // namespace d3d11rec
