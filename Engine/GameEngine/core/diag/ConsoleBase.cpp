#include "core/diag/ConsoleBase.h"

#include "core/text/Symbol.h"
#include "core/thread/ScopedLock.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace
{

std::atomic<ConsoleBase*> gpEngineConsole{nullptr};

// Holds the console lock for one scope.
class ConsoleLockGuard
{
public:
    explicit ConsoleLockGuard(ConsoleBase* console) : mpConsole(console) { mpConsole->Lock(); }
    ~ConsoleLockGuard() { mpConsole->Unlock(); }
    ConsoleLockGuard(const ConsoleLockGuard&) = delete;
    ConsoleLockGuard& operator=(const ConsoleLockGuard&) = delete;

private:
    ConsoleBase* mpConsole;
};

} // namespace

// ---- stream buffer ----

ConsoleBase::ConsoleStreamBuf::int_type ConsoleBase::ConsoleStreamBuf::overflow(int_type c)
{
    if (!traits_type::eq_int_type(c, traits_type::eof()))
        mpConsole->PutChar(traits_type::to_char_type(c));
    return 0;
}

std::streamsize ConsoleBase::ConsoleStreamBuf::xsputn(const char* text, std::streamsize count)
{
    if (text == nullptr || count <= 0)
        return 0;
    ConsoleLockGuard guard(mpConsole);
    mpConsole->WriteLocked(text, static_cast<size_t>(count));
    return count;
}

ConsoleBase::ConsoleStreamBuf::int_type ConsoleBase::ConsoleStreamBuf::underflow()
{
    return 0;
}

int ConsoleBase::ConsoleStreamBuf::sync()
{
    return 0; // nothing is held back: every character went through the character path already
}

// ---- console ----

ConsoleBase::ConsoleBase() : std::ostream(nullptr), mStreamBuf(this), mName("Unnamed console")
{
    mHistory.Init(kHistorySize);
    rdbuf(&mStreamBuf);
    setf(std::ios_base::unitbuf);
}

ConsoleBase::~ConsoleBase()
{
    ConsoleBase* self = this;
    gpEngineConsole.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
    rdbuf(nullptr);
    mHistory.Free();
}

void ConsoleBase::SetLevelAndCategory(LogLevel level, const char* category)
{
    ConsoleLockGuard guard(this);
    mLevel = level;
    mpCategory = category;
}

void ConsoleBase::PutCharLocked(char c)
{
    if (c == '\n')
    {
        TextBuffer::Line* line = mHistory.GetCurrentLine();
        if (line != nullptr)
        {
            line->mLevel = static_cast<int32_t>(mLevel);
            line->mpCategory = mpCategory;
            mListeners.Call(line, TextBuffer::Line::spDescription);
        }
    }
    mHistory.PutChar(c);
}

void ConsoleBase::WriteLocked(const char* text, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        PutCharLocked(text[i]);
}

ConsoleBase& ConsoleBase::Printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    VPrintf(format, args);
    va_end(args);
    return *this;
}

ConsoleBase& ConsoleBase::VPrintf(const char* format, va_list args)
{
    if (format == nullptr)
        return *this;
    char buffer[kFormatBufferSize];
    const int written = std::vsnprintf(buffer, sizeof(buffer), format, args);
    if (written <= 0)
        return *this;
    const size_t count = written < kFormatBufferSize ? static_cast<size_t>(written) : kFormatBufferSize - 1;
    ConsoleLockGuard guard(this);
    WriteLocked(buffer, count);
    return *this;
}

void ConsoleBase::Write(const char* text)
{
    if (text == nullptr)
        return;
    ConsoleLockGuard guard(this);
    WriteLocked(text, std::strlen(text));
}

bool ConsoleBase::PutChar(char c)
{
    ConsoleLockGuard guard(this);
    PutCharLocked(c);
    return true;
}

void ConsoleBase::NotifyListeners()
{
    ConsoleLockGuard guard(this);
    TextBuffer::Line* line = mHistory.GetCurrentLine();
    if (line == nullptr)
        return;
    line->mLevel = static_cast<int32_t>(mLevel);
    line->mpCategory = mpCategory;
    mListeners.Call(line, TextBuffer::Line::spDescription);
}

void ConsoleBase::ClearHistory()
{
    ConsoleLockGuard guard(this);
    mHistory.Reset();
}

ConsoleBase& ConsoleBase::operator<<(const char* text)
{
    Write(text);
    return *this;
}

ConsoleBase& ConsoleBase::operator<<(const String& text)
{
    ConsoleLockGuard guard(this);
    WriteLocked(text.c_str(), text.length());
    return *this;
}

ConsoleBase& ConsoleBase::operator<<(Symbol symbol)
{
    // Formatted here rather than in the thread's text ring, which belongs to the writer's caller.
    char text[24];
    std::snprintf(text, sizeof(text), "%llu", static_cast<unsigned long long>(symbol.GetCRC()));
    Write(text);
    return *this;
}

// ---- engine-wide console ----

ConsoleBase* GetEngineConsole()
{
    return gpEngineConsole.load(std::memory_order_acquire);
}

void SetEngineConsole(ConsoleBase* console)
{
    gpEngineConsole.store(console, std::memory_order_release);
}
