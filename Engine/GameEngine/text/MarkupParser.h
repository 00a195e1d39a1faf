#pragma once

// The markup text syntax: plain text with style tags ("^name:value^", "^^" back to the base style)
// that change the style of what follows, and image tags ("<name>" or "<name:offset>") that place a
// texture inline; a backslash makes the next character ordinary. The text is always read as UTF-8.
// A malformed tag (unterminated, or a non-empty style tag without ":") ends the parse: what stood
// before it is kept, the tag and the rest are dropped.

#include "core/text/String.h"
#include "text/MarkupElements.h"
#include "text/TextStyle.h"

#include <memory>
#include <vector>

class IStyleAttribute;

struct MarkupParseState
{
    MarkupParseState(const TextStyle& base, ElementSpanList& spans) : mCurrent(base), mBase(base), mSpans(spans) {}

    TextStyle mCurrent;
    TextStyle mBase;
    ElementSpanList& mSpans; // the caller's
    // The attribute the last style tag named (null: none of that name).
    String mLastAttributeName;
    const IStyleAttribute* mpLastAttribute = nullptr;
    bool mbHaveLastAttribute = false;
};

class IChunk
{
public:
    virtual ~IChunk() = default;
    // Reads the chunk from the cursor (moving it); false when malformed.
    virtual bool Parse(const char*& cursor, const char* end) = 0;
    virtual void Apply(MarkupParseState& state) const = 0;
};

class TextChunk final : public IChunk
{
public:
    bool Parse(const char*& cursor, const char* end) override;
    // Hands its elements to the new span: a chunk is applied once.
    void Apply(MarkupParseState& state) const override;

    // The run's code points, already the elements of the span it becomes.
    mutable std::vector<TextElement> mElements;
};

class MarkupChunk final : public IChunk
{
public:
    bool Parse(const char*& cursor, const char* end) override;
    void Apply(MarkupParseState& state) const override;

    String mName;
    String mValue;
};

class ImageChunk final : public IChunk
{
public:
    bool Parse(const char*& cursor, const char* end) override;
    void Apply(MarkupParseState& state) const override;

    String mName;
    float mOffset = 0.0f;
};

class MarkupParser
{
public:
    explicit MarkupParser(const String& text) : mText(text), mpCursor(mText.c_str()) {}
    MarkupParser(const MarkupParser&) = delete;
    MarkupParser& operator=(const MarkupParser&) = delete;

    // The next chunk; none at the end of the text or at a malformed tag.
    std::unique_ptr<IChunk> NextChunk();

private:
    String mText;
    const char* mpCursor;
};

// Appends the spans of the text, in text order, to the caller's list.
void ParseMarkup(const String& text, const TextStyle& base, ElementSpanList& spans);
