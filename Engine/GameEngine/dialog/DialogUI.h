#pragma once

// DialogUI: how the legacy dialogs tell the game's scripts what happens. It keeps one callback
// ring per event (new choices, dialog, branch, item and exchange begin and end), each called with
// the dialog instance's id, and a test function reference that scripts set; it owns the timed
// texts that play exchanges without a chore and deletes each once it has finished, at its update.
// One object for the process, updated once a frame as a Periodic.
//
// The engine's own setters below empty their ring and add the one function; the script functions
// decide for themselves whether theirs append. Main thread only.

#include <cstdint>
#include <vector>

#include "core/object/Callbacks.h"
#include "core/object/Periodic.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"

class ResourceConcreteLocation;
class TimedText;
class TimedTextLines;

class DialogUI : public Periodic
{
public:
    // The events, in the order of their rings.
    enum Event : int32_t
    {
        eNewChoice,
        eDlgBegin,
        eDlgEnd,
        eBranchBegin,
        eBranchEnd,
        eItemBegin,
        eItemEnd,
        eExchangeBegin,
        eExchangeEnd,
        kEventCount
    };

    static DialogUI& Get();

    DialogUI() = default;
    // Releases the test reference, deletes the timed texts still listed and empties the rings.
    ~DialogUI() override;
    DialogUI(const DialogUI&) = delete;
    DialogUI& operator=(const DialogUI&) = delete;

    Callbacks& GetCallbacks(Event event) { return mCallbacks[event]; }
    // Calls every delegate of the event's ring, in order, with the id.
    void Fire(Event event, int32_t dialogInstanceID);
    void FireNewChoiceCallbacks(int32_t id) { Fire(eNewChoice, id); }
    void FireDialogBeginCallbacks(int32_t id) { Fire(eDlgBegin, id); }
    void FireDialogEndCallbacks(int32_t id) { Fire(eDlgEnd, id); }
    void FireBranchBeginCallbacks(int32_t id) { Fire(eBranchBegin, id); }
    void FireBranchEndCallbacks(int32_t id) { Fire(eBranchEnd, id); }
    void FireItemBeginCallbacks(int32_t id) { Fire(eItemBegin, id); }
    void FireItemEndCallbacks(int32_t id) { Fire(eItemEnd, id); }
    void FireExchangeBeginCallbacks(int32_t id) { Fire(eExchangeBegin, id); }
    void FireExchangeEndCallbacks(int32_t id) { Fire(eExchangeEnd, id); }

    // Empties the event's ring and adds a delegate calling the global script function of the name
    // (installed even when no such function exists now).
    void SetCallback(Event event, const String& functionName);
    void SetNewChoiceCallback(const String& name) { SetCallback(eNewChoice, name); }
    void SetDlgBeginCallback(const String& name) { SetCallback(eDlgBegin, name); }
    void SetDlgEndCallback(const String& name) { SetCallback(eDlgEnd, name); }
    void SetBranchBeginCallback(const String& name) { SetCallback(eBranchBegin, name); }
    void SetBranchEndCallback(const String& name) { SetCallback(eBranchEnd, name); }
    void SetItemBeginCallback(const String& name) { SetCallback(eItemBegin, name); }
    void SetItemEndCallback(const String& name) { SetCallback(eItemEnd, name); }
    void SetExchangeBeginCallback(const String& name) { SetCallback(eExchangeBegin, name); }
    void SetExchangeEndCallback(const String& name) { SetCallback(eExchangeEnd, name); }

    // Releases the test reference held, then references the global of the name (a value that is
    // no function is reported under "ScriptOutput" and kept; a missing one gives 0).
    void SetDlgTestCallback(const String& functionName);
    // Forgets the reference without releasing it: the script state goes away with it.
    void ClearTestCallback() { mTestCallbackRef = 0; }
    // Calls the test function with the two texts; false when none is set.
    bool CallTestCallback(const String& a, const String& b);
    int32_t GetTestCallbackRef() const { return mTestCallbackRef; }

    // A new timed text for the dialog instance and the exchange's lines, at the end of the list.
    TimedText* AddTimedText(int32_t dialogInstanceID, const TimedTextLines* lines);
    // What an item plays for an exchange without a playable chore.
    TimedText* PlayTextOnlyExchange(int32_t dialogInstanceID, const TimedTextLines* lines)
    {
        return AddTimedText(dialogInstanceID, lines);
    }
    // The first listed timed text of the dialog instance, or null.
    TimedText* FindTimedText(int32_t dialogInstanceID) const;
    const std::vector<TimedText*>& GetTimedTexts() const { return mTimedTexts; }
    // Deletes every listed timed text, front to back.
    void ClearTimedTexts();

    // Deletes the finished timed texts; the others keep their order.
    void Update() override;

private:
    Callbacks mCallbacks[kEventCount];
    int32_t mTestCallbackRef = 0;
    std::vector<TimedText*> mTimedTexts;
};

// The new-choice event of the dialog UI as a plain function, for the delegate each dialog
// instance is given.
void FireNewChoiceCallbacks(int32_t dialogInstanceID);

// Script callbacks kept as registry references: releases the old reference and references the
// named global function; without one (0) the console is told "non-existant lua function passed to "
// and the context. False when no reference was taken.
bool SetScriptCallbackRef(const String& functionName, int32_t& ref, const String& context);
// Calls the referenced function with the value as decimal text; false when the reference is 0.
bool CallScriptCallbackRef(int32_t ref, int32_t value);

// Writes "module_dialog_choice.prop" (parents "module_selectable.prop" and "module_text.prop";
// "Game Selectable" true, "Text Font" "Comic Sans MS_12.font", "Text String" "Dialog Choice") into
// the location, merged into a file already there. False when nothing could be written.
bool RegisterDialogUIModules(const Ptr<ResourceConcreteLocation>& location);
