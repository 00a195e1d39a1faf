#pragma once

// The user folder of one benchmark program. From the first call of BenchUserFolder on, HOME points
// at a folder of the program's own, removed with everything in it when the program ends, so that no
// engine a benchmark starts reads or grows the user's own folder (children started afterwards
// inherit it). Only the benchmarks that start the engine call it: a program started only to be
// killed makes no folder it could leave behind. Every engine start leaves a
// session store in it, and the next start lists and sizes every store there (a few microseconds
// each): ForgetSessionStores removes them, so that every start a benchmark times finds the same
// folder instead of one that grows by a file a run.

#include "BenchTempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

class BenchUserHome
{
public:
    BenchUserHome() : mFolder("gameengine-bench-home")
    {
        std::error_code error;
        std::filesystem::create_directories(mFolder.Path(), error);
        if (!error)
            setenv("HOME", mFolder.Path().c_str(), 1);
    }

    void ForgetSessionStores() const
    {
        std::error_code error;
        std::vector<std::filesystem::path> stores;
        for (std::filesystem::recursive_directory_iterator it(mFolder.Path(), error), end; !error && it != end;
             it.increment(error))
        {
            if (it->path().extension() == ".estore")
                stores.push_back(it->path());
        }
        for (const std::filesystem::path& store : stores)
            std::filesystem::remove(store, error);
    }

private:
    BenchTempFolder mFolder;
};

inline const BenchUserHome& BenchUserFolder()
{
    static const BenchUserHome home;
    return home;
}
