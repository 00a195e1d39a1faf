#pragma once

// The text-entry dialogs scripts ask for (a login: e-mail, password and optionally its confirmation;
// or a free text). A script asks, the next frame's render step opens the dialog, and the script polls
// each frame until it was closed with OK or Cancel. Nothing is shown here: the open dialog is a
// record, and a dialog provider answers it as the run is configured (OK with given texts, or Cancel,
// after a number of frames). Texts are UTF-8 throughout. Main thread only.
//
// Password results are handed out once: GetPasswordBoxResults clears them after returning them, and
// they are never logged. A request while a dialog of the same kind is open is refused with a console
// line (the two would share one set of results).

#include "core/text/String.h"

#include <cstdint>
#include <vector>

enum class TextEntryDialogKind : int32_t
{
    None = 0,
    Password = 1,
    Generic = 2,
};

// Poll results: 0 requested or open, 1 closed with OK, 2 closed with Cancel or never opened.
constexpr int32_t kTextEntryOpen = 0;
constexpr int32_t kTextEntryOk = 1;
constexpr int32_t kTextEntryCancelled = 2;

// The message lines of the dialog templates, kept when a request's message is empty.
constexpr const char* kPasswordDialogTemplateMessage = "Please enter your e-mail address and password.";
constexpr const char* kGenericDialogTemplateMessage = "Please enter text!";

void ShowPasswordDialog(const String& email, const String& message, bool confirm);
void ShowGenericTextDialog(const String& text, const String& message);

// The three texts are copied out only on OK.
int32_t PollPasswordDialog(String& email, String& password, String& confirm);
int32_t PollGenericTextDialog(String& text);
// Forgets the password dialog's results (after a script fetched them).
void ClearPasswordDialogResults();

// The render step's part: opens the requested dialog and clears the request.
void OpenRequestedTextEntryDialog();
// Each frame: the provider answers an open dialog when its frames are up.
void UpdateTextEntryDialogs();

// How the provider answers the next dialogs: OK with these texts (in field order; a missing text
// leaves its field as it was opened) or Cancel, after this many updates.
struct TextEntryDialogAnswer
{
    bool ok = false;
    int32_t afterFrames = 1;
    std::vector<String> texts;
};
void SetTextEntryDialogAnswer(const TextEntryDialogAnswer& answer);

// An open dialog as it would be shown: its first field, its message line and whether the password
// dialog has the Confirm Password row.
struct OpenTextEntryDialog
{
    String firstField;
    String messageLine;
    bool confirmRow = false;
};
// The open dialog of that kind, or null.
const OpenTextEntryDialog* GetOpenTextEntryDialog(TextEntryDialogKind kind);
// Forgets every request, dialog and result, and the provider's answer (tests and restarts of tests).
void ResetTextEntryDialogs();
