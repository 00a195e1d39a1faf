#pragma once

// The application's start and end around each engine life, and the message loop that interleaves
// frames with the handling of posted messages. Headless, the messages are the quit request (posted
// by the game window, by a script through it, or by a termination signal) and nothing else.

bool ApplicationStart();
void ApplicationEnd();
bool IsApplicationStarted();

// The engine commands' run request ("Run", "LoadScript"): the run goes on with the game window shown.
void ShowGameWindowForRun();

class MessageLoop
{
public:
    // Runs frames until the quit flag is set.
    static void Run();
    // Handles every waiting message; a nested call does nothing.
    static void PumpMessages();
};

// Reached by code that waits on the main thread.
void PumpWindowMessages();

// Posts the quit message; safe from a signal handler (it only sets an atomic flag).
void PostMessageLoopQuit();
// The quit flag ends the loop; the engine main clears it before a restart pass.
bool IsMessageLoopQuitSet();
void ClearMessageLoopQuit();

// Called after every pass of the loop, before the next (unattended runs check their limits); it
// may end the run with a result. Null removes it.
using MessageLoopPassHook = bool (*)(int& result);
void SetMessageLoopPassHook(MessageLoopPassHook hook);
