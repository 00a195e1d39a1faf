#include "dialog/DialogToolSession.h"

#include <iterator>
#include <new>

#include "dlg/DlgSystem.h"

DialogToolSession& DialogToolSession::Get()
{
    static DialogToolSession sSession;
    return sSession;
}

void DialogToolSession::Start()
{
    if (IsDlgSystemEnabled())
        return;
    mCounters[0] = mCounters[1] = 0;
    mTexts[0].clear();
    mTexts[1].clear();
    if (!mpScratch)
        mpScratch.reset(new (std::nothrow) char[kScratchBytes]);
    if (!mpLargeScratch)
        mpLargeScratch.reset(new (std::nothrow) char[kLargeScratchBytes]);
}

void DialogToolSession::Stop()
{
    if (IsDlgSystemEnabled())
        return;
    mpScratch.reset();
    mpLargeScratch.reset();
    mpQuoteBuffer.reset();
}

String DialogToolSession::GetNameAt(int32_t list, int32_t index) const
{
    const Map<String, int32_t>& names = mNames[list & 1];
    if (index < 0 || static_cast<size_t>(index) >= names.size())
        return String();
    return std::next(names.begin(), index)->first;
}

const char* DialogToolSession::QuoteForQuery(const String& text)
{
    if (!mpQuoteBuffer)
        mpQuoteBuffer.reset(new (std::nothrow) char[kQuoteBufferBytes]);
    if (!mpQuoteBuffer)
        return "";
    char* out = mpQuoteBuffer.get();
    size_t written = 0;
    for (size_t i = 0; i < text.length() && written < kQuoteStopLength; ++i)
    {
        out[written++] = text[i];
        if (text[i] == '\'')
            out[written++] = '\'';
    }
    out[written] = '\0';
    return out;
}
