#pragma once

// The sample game's legacy dialog resource ("e2e_legacy.dlg"), made with the resource's own editing
// operations; the sample game writer stores it and the legacy dialog tests read it back:
//
//   dialog "Intro": branch START
//     enter item E1: one exchange, one line (kE1Line)
//     choice C1:     one exchange, one line (kC1Line)
//     choice C2:     one exchange, one line (kC2Line); exit trigger 2 (the dialog ends)
//   solo item "Greeting": not spoken, one exchange, one line (kGreetingLine)
//
// Every line's text (kLineTexts, 20 bytes each) belongs in the language database that plays it.

#include <cstdint>

#include "dialog/DialogResource.h"

namespace E2ELegacyDialog
{
inline constexpr const char* kFileName = "e2e_legacy.dlg";
inline constexpr int32_t kE1Line = 3001;
inline constexpr int32_t kC1Line = 3002;
inline constexpr int32_t kC2Line = 3003;
inline constexpr int32_t kGreetingLine = 3004;
// The texts of the four lines, in that order.
inline constexpr const char* kLineTexts[] = {"Welcome, traveller!!", "I would like a room.", "Farewell, innkeeper.",
                                             "Hello there, friend."};

// An item with one exchange of one line.
inline DialogItem* AddSpokenLine(DialogItem* item, int32_t langID, uint32_t uid)
{
    item->mUID = uid;
    DialogExchange* exchange = item->AddExchange();
    exchange->mUID = uid + 1;
    DialogLine* line = exchange->AddLine();
    line->mUID = uid + 2;
    line->mLangResProxy.mLangID = langID;
    return item;
}

inline void Build(DialogResource& r)
{
    DialogDialog* intro = r.CreateDialog();
    intro->mName = String("Intro");
    intro->mUID = 100;
    DialogBranch* start = intro->GetStartBranch();
    start->mUID = 110;
    AddSpokenLine(start->AddEnterItem(), kE1Line, 120)->mName = String("E1");
    AddSpokenLine(start->AddItem(), kC1Line, 130)->mName = String("C1");
    DialogItem* c2 = AddSpokenLine(start->AddItem(), kC2Line, 140);
    c2->mName = String("C2");
    c2->mExitTrigger = 2;
    DialogItem* greeting = r.CreateSoloItem();
    greeting->mName = String("Greeting");
    greeting->mbSpoken = false;
    AddSpokenLine(greeting, kGreetingLine, 150);
    intro->PropagateParentUID();
    greeting->PropagateParentUID();
}
} // namespace E2ELegacyDialog
