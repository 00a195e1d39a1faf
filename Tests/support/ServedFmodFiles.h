#pragma once

// Files served by name to the FMOD stand-in through its file hooks, for the tests that hand it bytes
// without a folder. The hooks count opens and closes, note the thread of the last open, and can hold
// every open at a gate until the test lets it go.

#include "fmod/FmodTypes.h"

#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

struct ServedFmodFiles
{
    std::mutex lock;
    std::condition_variable changed;
    std::map<std::string, std::string> files;
    bool holdOpens = false;
    int32_t heldOpens = 0;
    int32_t opens = 0;
    int32_t closes = 0;
    std::thread::id openThread;

    // Forgets every file, count and gate.
    void Reset()
    {
        std::lock_guard<std::mutex> guard(lock);
        files.clear();
        holdOpens = false;
        heldOpens = opens = closes = 0;
        openThread = std::thread::id();
        changed.notify_all();
    }

    void Serve(const std::string& name, std::string bytes)
    {
        std::lock_guard<std::mutex> guard(lock);
        files[name] = std::move(bytes);
    }
};
inline ServedFmodFiles gServedFmodFiles;

struct ServedFmodFileHandle
{
    std::string bytes;
    uint32_t position = 0;
};

inline FMOD_RESULT ServedFmodFileOpen(const char* name, uint32_t* size, void** handle, void*)
{
    std::unique_lock<std::mutex> guard(gServedFmodFiles.lock);
    ++gServedFmodFiles.opens;
    gServedFmodFiles.openThread = std::this_thread::get_id();
    ++gServedFmodFiles.heldOpens;
    gServedFmodFiles.changed.notify_all();
    gServedFmodFiles.changed.wait(guard, [] { return !gServedFmodFiles.holdOpens; });
    --gServedFmodFiles.heldOpens;
    auto it = gServedFmodFiles.files.find(name);
    if (it == gServedFmodFiles.files.end())
        return FMOD_ERR_FILE_NOTFOUND;
    auto* file = new ServedFmodFileHandle{it->second, 0};
    *size = static_cast<uint32_t>(file->bytes.size());
    *handle = file;
    return FMOD_OK;
}

inline FMOD_RESULT ServedFmodFileClose(void* handle, void*)
{
    delete static_cast<ServedFmodFileHandle*>(handle);
    std::lock_guard<std::mutex> guard(gServedFmodFiles.lock);
    ++gServedFmodFiles.closes;
    gServedFmodFiles.changed.notify_all();
    return FMOD_OK;
}

inline FMOD_RESULT ServedFmodFileRead(void* handle, void* buffer, uint32_t size, uint32_t* got, void*)
{
    auto* file = static_cast<ServedFmodFileHandle*>(handle);
    const uint32_t left = static_cast<uint32_t>(file->bytes.size()) - file->position;
    const uint32_t n = size < left ? size : left;
    std::memcpy(buffer, file->bytes.data() + file->position, n);
    file->position += n;
    *got = n;
    return n < size ? FMOD_ERR_FILE_EOF : FMOD_OK;
}

inline FMOD_RESULT ServedFmodFileSeek(void* handle, uint32_t position, void*)
{
    auto* file = static_cast<ServedFmodFileHandle*>(handle);
    if (position > file->bytes.size())
        return FMOD_ERR_FILE_BAD;
    file->position = position;
    return FMOD_OK;
}
