#include "window/HeadlessWindowSystem.h"

#include <algorithm>
#include <cstring>

namespace
{

bool CarriesClientPosition(uint32_t message)
{
    return message >= WindowMessageId::kMouseMove && message <= WindowMessageId::kMButtonUp;
}

} // namespace

HeadlessWindowSystem& GetHeadlessWindowSystem()
{
    static HeadlessWindowSystem sSystem;
    return sSystem;
}

bool HeadlessWindowSystem::Open(const char* title, int32_t clientWidth, int32_t clientHeight)
{
    mbOpen = true;
    mbActive = true;
    SetTitle(title);
    SetClientSize(clientWidth, clientHeight);
    return true;
}

void HeadlessWindowSystem::Close()
{
    mbOpen = false;
    mbCapture = false;
    mbClipped = false;
    mPending.clear();
}

bool HeadlessWindowSystem::PollMessage(WindowMessage& out)
{
    if (mPending.empty())
        return false;
    out = mPending.front();
    mPending.pop_front();
    if (out.message == WindowMessageId::kKeyDown || out.message == WindowMessageId::kKeyUp)
        SetKeyDown(static_cast<uint32_t>(out.wParam), out.message == WindowMessageId::kKeyDown);
    if (CarriesClientPosition(out.message))
    {
        mCursorX = UnpackClientX(out.lParam);
        mCursorY = UnpackClientY(out.lParam);
    }
    return true;
}

void HeadlessWindowSystem::BeginFrame(int64_t frame)
{
    while (mScriptNext < mScript.size() && mScript[mScriptNext].frame <= frame)
        mPending.push_back(mScript[mScriptNext++].message);
}

void HeadlessWindowSystem::SetInputScript(std::vector<InputScriptRecord> records)
{
    mScript = std::move(records);
    mScriptNext = 0;
}

void HeadlessWindowSystem::GetClientSize(int32_t& width, int32_t& height) const
{
    width = mWidth;
    height = mHeight;
}

void HeadlessWindowSystem::SetClientSize(int32_t width, int32_t height)
{
    mWidth = std::max(width, 0);
    mHeight = std::max(height, 0);
}

void HeadlessWindowSystem::GetPosition(int32_t& x, int32_t& y) const
{
    x = mX;
    y = mY;
}

void HeadlessWindowSystem::SetPosition(int32_t x, int32_t y)
{
    mX = x;
    mY = y;
}

void HeadlessWindowSystem::SetBordered(bool bordered)
{
    if (bordered == mbBordered)
        return;
    // The frame stays where it is; the client area grows into the edges or shrinks out of them.
    WindowRect frame;
    GetFrameRect(frame);
    mbBordered = bordered;
    ++mBorderChanges;
    SetFramePosition(frame.left, frame.top);
    SetFrameSize(frame.right - frame.left, frame.bottom - frame.top);
}

void HeadlessWindowSystem::GetFrameRect(WindowRect& rect) const
{
    const WindowRect edges = mbBordered ? mEdges : WindowRect{};
    rect.left = mX - edges.left;
    rect.top = mY - edges.top;
    rect.right = mX + mWidth + edges.right;
    rect.bottom = mY + mHeight + edges.bottom;
}

void HeadlessWindowSystem::SetFramePosition(int32_t x, int32_t y)
{
    const WindowRect edges = mbBordered ? mEdges : WindowRect{};
    mX = x + edges.left;
    mY = y + edges.top;
}

void HeadlessWindowSystem::SetFrameSize(int32_t width, int32_t height)
{
    const WindowRect edges = mbBordered ? mEdges : WindowRect{};
    SetClientSize(width - edges.left - edges.right, height - edges.top - edges.bottom);
}

void HeadlessWindowSystem::SetTitle(const char* title)
{
    std::strncpy(mTitle, title != nullptr ? title : "", sizeof(mTitle) - 1);
    mTitle[sizeof(mTitle) - 1] = '\0';
}

void HeadlessWindowSystem::GetCursorPosition(int32_t& x, int32_t& y) const
{
    x = mCursorX;
    y = mCursorY;
}

void HeadlessWindowSystem::SetCursorPosition(int32_t x, int32_t y)
{
    mCursorX = x;
    mCursorY = y;
}

void HeadlessWindowSystem::ClipCursor(const WindowRect* pRect)
{
    mbClipped = pRect != nullptr;
    if (pRect != nullptr)
        mClip = *pRect;
}

int32_t HeadlessWindowSystem::ShowCursor(bool show)
{
    mShowCount += show ? 1 : -1;
    return mShowCount;
}

bool HeadlessWindowSystem::IsVirtualKeyDown(uint32_t virtualKey) const
{
    return virtualKey < 256 && mKeys[virtualKey] != 0;
}

void HeadlessWindowSystem::SetKeyDown(uint32_t virtualKey, bool down)
{
    if (virtualKey < 256)
        mKeys[virtualKey] = down ? 1 : 0;
}
