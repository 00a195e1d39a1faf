#pragma once

// The lines of an exchange element as a timed text reads them: each line element's proxy, in
// order. The exchange must outlive the reading (a timed text reads its lines when it is made).

#include "dialog/DialogExchange.h"
#include "dialog/DialogLine.h"
#include "dialog/TimedTextLines.h"

class DialogExchangeLines : public TimedTextLines
{
public:
    explicit DialogExchangeLines(const DialogExchange& exchange) : mExchange(exchange) {}

    int32_t GetNumLines() const override { return mExchange.GetNumLines(); }
    LanguageResourceProxy* GetLineProxy(int32_t index) const override
    {
        DialogLine* line = mExchange.GetLine(index);
        return line != nullptr ? &line->mLangResProxy : nullptr;
    }

private:
    const DialogExchange& mExchange;
};
