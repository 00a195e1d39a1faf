#include "text/SubtitleTextDisplay.h"

#include "language/Localization.h"
#include "language/Subtitle.h"
#include "text/LegacyText.h"
#include "text/RenderObject_Text2.h"
#include "text/Text2Module.h"

void ShowSubtitleInTextObject(Agent* agent, PlaybackController* controller)
{
    if (agent == nullptr)
        return;
    if (RenderObject_Text* legacy = RenderObject_Text::Find(agent))
    {
        legacy->SetPlaybackController(controller);
        return;
    }
    RenderObject_Text2* text = Text2Module::Find(agent);
    if (text == nullptr)
        return;
    text->SetPlaybackController(controller);
    // Letting go keeps the direction the text was shown in.
    if (controller != nullptr)
        text->SetRightToLeft(IsGameLanguageRightToLeft());
}

bool InstallSubtitleTextDisplay()
{
    SetSubtitleTextDisplayHook(&ShowSubtitleInTextObject);
    return true;
}

void RemoveSubtitleTextDisplay()
{
    SetSubtitleTextDisplayHook(nullptr);
}
