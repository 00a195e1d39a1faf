#pragma once

// Makes a console the engine console for one scope and keeps every line written to it, with its
// level and category, so that a test can check what the engine logged. The previous engine console
// comes back when the capture ends.

#include "core/diag/ConsoleBase.h"
#include "core/diag/TextBuffer.h"
#include "core/object/FunctionBase.h"

#include <string>
#include <vector>

class ConsoleCapture
{
public:
    struct Line
    {
        std::string text;
        int32_t level;
        std::string category;
    };

    ConsoleCapture() : mpPrevious(GetEngineConsole())
    {
        mConsole.GetListeners().AddCallback(new Listener(&mLines));
        SetEngineConsole(&mConsole);
    }
    ~ConsoleCapture() { SetEngineConsole(mpPrevious); }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    const std::vector<Line>& Lines() const { return mLines; }
    void Clear() { mLines.clear(); }

    // The lines of one category, in order.
    std::vector<std::string> TextsOf(const char* category) const
    {
        std::vector<std::string> texts;
        for (const Line& line : mLines)
            if (line.category == category)
                texts.push_back(line.text);
        return texts;
    }

private:
    class Listener final : public FunctionBase
    {
    public:
        explicit Listener(std::vector<Line>* out) : mpOut(out) {}
        bool Equals(const FunctionBase* other) const override { return other == this; }
        void Call(const void* arg, MetaClassDescription*) override
        {
            const auto* line = static_cast<const TextBuffer::Line*>(arg);
            mpOut->push_back({line->GetText(), line->mLevel, line->mpCategory != nullptr ? line->mpCategory : ""});
        }

    private:
        std::vector<Line>* mpOut;
    };

    ConsoleBase* mpPrevious;
    ConsoleBase mConsole;
    std::vector<Line> mLines;
};
