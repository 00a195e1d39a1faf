#pragma once

#include "core/diag/LogLevel.h"
#include "core/diag/TextBuffer.h"
#include "core/object/Callbacks.h"
#include "core/text/String.h"
#include "os/CriticalSection.h"

#include <cstdarg>
#include <cstdint>
#include <ostream>
#include <streambuf>

class Symbol;

// The engine's one text output: an output stream that splits its text into lines, stamps each
// completed line with the level and category the writer set, hands it to the listeners and keeps
// the newest lines in a 2 KiB history. Every write operation may be called from any thread: the
// console serialises them with its own lock, and a formatted print keeps its level, category and
// text together.
class ConsoleBase : public std::ostream
{
public:
    static constexpr int32_t kHistorySize = 2048;
    static constexpr int32_t kFormatBufferSize = 8192;

    // The stream buffer the console writes through. It keeps no put area of its own, so that every
    // character reaches the console under its lock.
    class ConsoleStreamBuf : public std::streambuf
    {
    public:
        explicit ConsoleStreamBuf(ConsoleBase* console) : mpConsole(console) {}
        ~ConsoleStreamBuf() override = default;

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* text, std::streamsize count) override;
        int_type underflow() override;
        int sync() override;

    private:
        ConsoleBase* mpConsole;
    };

    ConsoleBase();
    ~ConsoleBase() override;
    ConsoleBase(const ConsoleBase&) = delete;
    ConsoleBase& operator=(const ConsoleBase&) = delete;

    ConsoleBase& Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    ConsoleBase& VPrintf(const char* format, va_list args);
    void Write(const char* text);
    bool PutChar(char c);
    // Stamps the current line and calls the listeners with it, without ending the line.
    void NotifyListeners();
    void ClearHistory();

    // Level and category of the text about to be written, as one step.
    void SetLevelAndCategory(LogLevel level, const char* category);
    void SetLevel(LogLevel level) { mLevel = level; }
    void SetCategory(const char* category) { mpCategory = category; }
    LogLevel GetLevel() const { return mLevel; }
    const char* GetCategory() const { return mpCategory; }
    void SetVerbosity(int32_t verbosity) { mVerbosity = verbosity; }
    int32_t GetVerbosity() const { return mVerbosity; }

    // Listeners are called with each completed line (a const TextBuffer::Line*) and the line's type
    // description.
    Callbacks& GetListeners() { return mListeners; }
    const TextBuffer& GetHistory() const { return mHistory; }
    const String& GetName() const { return mName; }

    // The console lock, for a writer that needs several insertions to stay together.
    void Lock() { mLock.Enter(); }
    void Unlock() { mLock.Leave(); }

    using std::ostream::operator<<;
    // Text is written as it is; a Symbol as its number.
    ConsoleBase& operator<<(const char* text);
    ConsoleBase& operator<<(const String& text);
    ConsoleBase& operator<<(Symbol symbol);

    // The two flags of the object cache: the second is cleared around one of its eviction passes.
    bool mFlag0 = false;
    bool mFlag1 = true;

private:
    // The character path; the caller holds the lock.
    void PutCharLocked(char c);
    void WriteLocked(const char* text, size_t count);

    Callbacks mListeners;
    ConsoleStreamBuf mStreamBuf;
    TextBuffer mHistory;
    String mName;
    int32_t mVerbosity = 0;
    LogLevel mLevel = LogLevel::Ordinary;
    const char* mpCategory = nullptr;
    CriticalSection mLock;
};

// The engine-wide console that every writer uses; null before the engine makes one and after it
// is deleted (a console clears this pointer when it is destroyed).
ConsoleBase* GetEngineConsole();
void SetEngineConsole(ConsoleBase* console);
// Writers log through EngineLog (core/diag/Diagnostics.h), which takes level and category.
