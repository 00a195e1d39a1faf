#include "app/platform/TextEntryDialogs.h"

#include "core/diag/ConsoleBase.h"

#include <optional>

namespace
{

struct DialogRequest
{
    TextEntryDialogKind kind = TextEntryDialogKind::None;
    String text;
    String message;
    bool confirm = false;
};

struct DialogSlot
{
    int32_t state = kTextEntryCancelled;
    std::optional<OpenTextEntryDialog> open;
    int32_t framesOpen = 0;
    std::vector<String> results;
};

struct TextEntryDialogState
{
    DialogRequest request;
    DialogSlot password;
    DialogSlot generic;
    TextEntryDialogAnswer answer;
};

TextEntryDialogState& State()
{
    static TextEntryDialogState state;
    return state;
}

DialogSlot& SlotOf(TextEntryDialogKind kind)
{
    return kind == TextEntryDialogKind::Password ? State().password : State().generic;
}

// A second request while a dialog of that kind is open would share its results: refused.
bool RefuseWhileOpen(TextEntryDialogKind kind, const char* name)
{
    if (!SlotOf(kind).open.has_value())
        return false;
    if (ConsoleBase* console = GetEngineConsole())
        console->Printf("%s: a dialog of this kind is open already; the request is refused\n", name);
    return true;
}

int32_t Poll(TextEntryDialogKind kind)
{
    if (State().request.kind == kind)
        return kTextEntryOpen;
    return SlotOf(kind).state;
}

void Close(TextEntryDialogKind kind, bool ok)
{
    DialogSlot& slot = SlotOf(kind);
    if (!slot.open.has_value())
        return;
    slot.results.clear();
    if (ok)
    {
        const size_t fieldCount = kind == TextEntryDialogKind::Password ? 3 : 1;
        const std::vector<String>& texts = State().answer.texts;
        for (size_t field = 0; field < fieldCount; ++field)
        {
            String text = field == 0 ? slot.open->firstField : String();
            if (field < texts.size())
                text = texts[field];
            // A dialog without the Confirm Password row reads it as empty.
            if (field == 2 && !slot.open->confirmRow)
                text = String();
            slot.results.push_back(text);
        }
    }
    slot.state = ok ? kTextEntryOk : kTextEntryCancelled;
    slot.open.reset();
}

} // namespace

void ShowPasswordDialog(const String& email, const String& message, bool confirm)
{
    if (RefuseWhileOpen(TextEntryDialogKind::Password, "ShowPasswordBox"))
        return;
    State().request = DialogRequest{TextEntryDialogKind::Password, email, message, confirm};
}

void ShowGenericTextDialog(const String& text, const String& message)
{
    if (RefuseWhileOpen(TextEntryDialogKind::Generic, "ShowGenericTextBox"))
        return;
    State().request = DialogRequest{TextEntryDialogKind::Generic, text, message, false};
}

int32_t PollPasswordDialog(String& email, String& password, String& confirm)
{
    const int32_t state = Poll(TextEntryDialogKind::Password);
    const std::vector<String>& results = State().password.results;
    if (state == kTextEntryOk && results.size() == 3)
    {
        email = results[0];
        password = results[1];
        confirm = results[2];
    }
    return state;
}

int32_t PollGenericTextDialog(String& text)
{
    const int32_t state = Poll(TextEntryDialogKind::Generic);
    if (state == kTextEntryOk && State().generic.results.size() == 1)
        text = State().generic.results[0];
    return state;
}

void ClearPasswordDialogResults()
{
    DialogSlot& slot = State().password;
    slot.results.clear();
    if (slot.state == kTextEntryOk)
        slot.state = kTextEntryCancelled;
}

void OpenRequestedTextEntryDialog()
{
    DialogRequest& request = State().request;
    if (request.kind == TextEntryDialogKind::None)
        return;
    DialogSlot& slot = SlotOf(request.kind);
    OpenTextEntryDialog dialog;
    dialog.firstField = request.text;
    const char* templateLine =
        request.kind == TextEntryDialogKind::Password ? kPasswordDialogTemplateMessage : kGenericDialogTemplateMessage;
    dialog.messageLine = request.message.empty() ? String(templateLine) : request.message;
    dialog.confirmRow = request.kind == TextEntryDialogKind::Password && request.confirm;
    slot.open = dialog;
    slot.state = kTextEntryOpen;
    slot.framesOpen = 0;
    slot.results.clear();
    request = DialogRequest();
}

void UpdateTextEntryDialogs()
{
    for (const TextEntryDialogKind kind : {TextEntryDialogKind::Password, TextEntryDialogKind::Generic})
    {
        DialogSlot& slot = SlotOf(kind);
        if (slot.open.has_value() && ++slot.framesOpen >= State().answer.afterFrames)
            Close(kind, State().answer.ok);
    }
}

void SetTextEntryDialogAnswer(const TextEntryDialogAnswer& answer)
{
    State().answer = answer;
}

const OpenTextEntryDialog* GetOpenTextEntryDialog(TextEntryDialogKind kind)
{
    const DialogSlot& slot = SlotOf(kind);
    return slot.open.has_value() ? &*slot.open : nullptr;
}

void ResetTextEntryDialogs()
{
    State() = TextEntryDialogState();
}
