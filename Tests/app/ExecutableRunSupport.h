#pragma once

// Runs of the engine executable on a small game folder of a test's own, online and pointed at the
// loopback web services, each with a HOME of its own.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

struct ExecutableRun
{
    // The game "Game" of the folder, whose project names the services' base address.
    ExecutableRun(const std::filesystem::path& root, const std::string& serviceBaseUrl) : mRoot(root)
    {
        mGame = root / "game";
        std::filesystem::create_directories(mGame);
        std::ofstream(mGame / "_resgame.lua") << "local set = CreateSetDescription('Game')\n"
                                                 "set.logicalDestination = '<>'\nset.enableMode = 'constant'\n"
                                                 "RegisterSetDescription(set)\n";
        std::ofstream(mGame / "_project.lua")
            << "PropertyCreate(GetPreferences(), 'Varnholt API URL', 'String', '" << serviceBaseUrl << "')\n";
    }

    // The exit code of a run with this boot script (-1 when the run did not exit, as on a signal);
    // stderr goes to "<root>/stderr.txt".
    int Run(const std::filesystem::path& home, const std::string& boot) const
    {
        std::filesystem::create_directories(home);
        std::ofstream(mGame / "_boot.lua") << boot;
        const std::string command =
            "cd '" + mGame.string() +
            "' && env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME HOME='" + home.string() +
            "' '" ENGINE_EXECUTABLE_PATH "' --online --data '" + mGame.string() + "' --lock-file '" + mRoot.string() +
            "/engine.lock' --watchdog 20 2>'" + mRoot.string() + "/stderr.txt'";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string Stderr() const { return Text(mRoot / "stderr.txt"); }
    std::string Out() const { return Text(mGame / "out.txt"); }

    static std::string Text(const std::filesystem::path& path)
    {
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // The user folder of a run: where its session log was written, wherever under HOME that is.
    static std::filesystem::path UserFolderUnder(const std::filesystem::path& home)
    {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home))
            if (entry.path().filename().string().rfind("session_", 0) == 0 && entry.path().extension() == ".estore")
                return entry.path().parent_path();
        return std::filesystem::path();
    }

    std::filesystem::path mRoot;
    std::filesystem::path mGame;
};
