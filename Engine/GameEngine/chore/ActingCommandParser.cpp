// The acting command parser: the words of a command, their classes, and the acting grammar walked
// over them. The grammar is built once and only read afterwards; each parse keeps its own cursor
// (the state reached and whether it accepts) and its own copy of the text, so commands of any
// length parse and a parse may start inside another.

#include "chore/ActingCommand.h"

#include "chore/AgentMap.h"
#include "chore/ProjectAgentMap.h"
#include "chore/StyleGuide.h"
#include "chore/StyleGuideMapper.h"
#include "language/ActorAgentMapper.h"
#include "scene/agent/Agent.h"

namespace
{
constexpr double kActingNumberEpsilon = 0.000001;
constexpr size_t kIntensityPrefixAndSeparator = 10;

ActingCommand& ActingRecord(void* pContext)
{
    return *static_cast<ActingCommand*>(pContext);
}

// The words the classifier compares against, in the order its rules try them. A word equal to one of
// a keyword row's names (ignoring case), or beginning with its prefix (matching case), takes the
// row's class.
constexpr size_t kActingKeywordNames = 4;
struct ActingKeywordRow
{
    const char* mpClass;
    const char* mpNames[kActingKeywordNames];
    const char* mpPrefix;
};

const ActingKeywordRow kActingKeywordRows[] = {
    {"look", {"look", "looking"}, "LookAt"},
    {"act", {"act", "acting"}, nullptr},
    {"stop", {"stop"}, nullptr},
    {"silent", {"s"}, nullptr},
    {"natlangmod", {"slightly", "very"}, nullptr},
    {"preposition", {"at", "towards", "in", "on"}, nullptr},
};
constexpr size_t kActingKeywordRowCount = sizeof(kActingKeywordRows) / sizeof(kActingKeywordRows[0]);

// The texts above as Strings, made once: classifying a word formats no text of its own.
struct ActingWordTexts
{
    struct Keyword
    {
        String mClass;
        String mNames[kActingKeywordNames];
        String mPrefix;
    };
    Keyword mKeywords[kActingKeywordRowCount];
    String mZeros[3] = {"0", ".0", "0.0"};
    String mActor = "actor";
    String mAgent = "agent";
    String mFloat = "float";
    String mIntensity = "intensity";
    String mFaceAccent = "faceaccent";
    String mBodyAccent = "bodyaccent";
    String mPalClass = "palclass";
    String mIntensityPrefix = "Intensity";
    String mFaceAccentPrefix = "FaceAccent";
    String mBodyAccentPrefix = "BodyAccent";

    ActingWordTexts()
    {
        for (size_t r = 0; r < kActingKeywordRowCount; ++r)
        {
            const ActingKeywordRow& row = kActingKeywordRows[r];
            mKeywords[r].mClass = row.mpClass;
            for (size_t n = 0; n < kActingKeywordNames; ++n)
                mKeywords[r].mNames[n] = row.mpNames[n];
            mKeywords[r].mPrefix = row.mpPrefix;
        }
    }
};

const ActingWordTexts& WordTexts()
{
    static const ActingWordTexts sTexts;
    return sTexts;
}

// Unused name slots are empty and match no word (a word is never empty).
bool IsAnyOfNoCase(const String& word, const String* names, size_t count)
{
    for (size_t n = 0; n < count; ++n)
        if (!names[n].empty() && word.EqualsNoCase(names[n]))
            return true;
    return false;
}

bool IsActingNumber(const String& word)
{
    const double value = ReadActingNumber(word.c_str());
    const String* zeros = WordTexts().mZeros;
    return value < -kActingNumberEpsilon || value > kActingNumberEpsilon ||
           IsAnyOfNoCase(word, zeros, sizeof(WordTexts().mZeros) / sizeof(zeros[0]));
}

String UpperCased(String text)
{
    return text.ToUpper();
}

String LowerCased(String text)
{
    return text.ToLower();
}

// The guide the agent map gives the actor's agent (its body guide when asked), replaced by the
// project's override when that one loads; null when none loads.
StyleGuide* ActorStyleGuide(const String& actor, bool body, Handle<StyleGuide>& held)
{
    Handle<AgentMap> map = GetProjectAgentMap();
    const AgentMap* agentMap = map.IsEmpty() ? nullptr : map.GetObject();
    if (agentMap == nullptr)
        return nullptr;
    const String agent = agentMap->ActorToAgent(actor);
    held = body ? agentMap->GetBodyStyleGuide(agent) : agentMap->GetStyleGuide(agent);
    if (held.IsEmpty() || held.GetObject() == nullptr)
        return nullptr;
    Handle<StyleGuide> replacement = GetStyleGuideOverride(held);
    if (!replacement.IsEmpty() && replacement.GetObject() != nullptr)
        held = replacement;
    return held.GetObject();
}

bool IsMoodOfActor(const String& word, const String& actor)
{
    const size_t dash = word.find('-');
    Handle<StyleGuide> held;
    StyleGuide* guide = ActorStyleGuide(actor, dash != String::npos, held);
    return guide != nullptr && guide->FindPaletteClass(dash != String::npos ? word.substr(dash + 1) : word) != nullptr;
}

// ---- Entry actions ---------------------------------------------------------------------------------

void SetActingParam(ActingCommand& record, const char* key, const String& value)
{
    record.mParams[String(key)] = value;
}

void OnActorWord(const String& word, void* pContext)
{
    ActingRecord(pContext).mActor = UpperCased(word);
}

template <int32_t Channel>
void OnChannelWord(const String&, void* pContext)
{
    ActingRecord(pContext).mChannel = Channel;
}

template <int32_t Kind>
void OnKindWord(const String&, void* pContext)
{
    ActingRecord(pContext).mKind = Kind;
}

void OnNatLangModWord(const String& word, void* pContext)
{
    SetActingParam(ActingRecord(pContext), "natlangmod", LowerCased(word));
}

void OnPaletteClassWord(const String& word, void* pContext)
{
    ActingCommand& record = ActingRecord(pContext);
    record.mChannel = ActingCommand::eChannel_Acting;
    if (word.StartsWith(String("Intensity")) || word.StartsWith(String("FaceAccent")) ||
        word.StartsWith(String("BodyAccent")))
        return;
    const bool body = LowerCased(word).StartsWith(String("body-"));
    const String className = body ? word.substr(5) : word;
    String styleName = record.mActor;
    if (body)
        styleName += "-body";
    Handle<StyleGuide> held;
    StyleGuide* guide = ActorStyleGuide(styleName, body, held);
    const bool found = guide != nullptr && guide->FindPaletteClass(className) != nullptr;
    SetActingParam(record, "palclass", word);
    SetActingParam(record, "stylename", found ? styleName : String());
}

void OnIntensityWord(const String& word, void* pContext)
{
    ActingCommand& record = ActingRecord(pContext);
    record.mChannel = ActingCommand::eChannel_Acting;
    if (word.StartsWith(String("Intensity")))
        SetActingParam(record, "intensity",
                       word.length() > kIntensityPrefixAndSeparator ? word.substr(kIntensityPrefixAndSeparator)
                                                                    : String());
}

template <const char* Prefix, const char* Key>
void OnAccentWord(const String& word, void* pContext)
{
    ActingCommand& record = ActingRecord(pContext);
    record.mChannel = ActingCommand::eChannel_Acting;
    if (word.StartsWith(String(Prefix)))
        SetActingParam(record, Key, word);
}

void OnLookTargetWord(const String& word, void* pContext)
{
    SetActingParam(ActingRecord(pContext), "looktarget", IsKnownActor(word) ? UpperCased(word) : word);
}

template <const char* Key>
void OnParamWord(const String& word, void* pContext)
{
    SetActingParam(ActingRecord(pContext), Key, word);
}

void OnImmediatelyWord(const String&, void* pContext)
{
    ActingCommand& record = ActingRecord(pContext);
    record.mKind = ActingCommand::eKind_Pause;
    SetActingParam(record, "pausetime", String("0"));
}

constexpr char kFaceAccentPrefix[] = "FaceAccent";
constexpr char kBodyAccentPrefix[] = "BodyAccent";
constexpr char kFaceAccentKey[] = "faceaccent";
constexpr char kBodyAccentKey[] = "bodyaccent";
constexpr char kPauseTimeKey[] = "pausetime";
constexpr char kLineLengthKey[] = "linelength";
constexpr char kAliasIDKey[] = "aliasid";

// ---- The grammar as data ---------------------------------------------------------------------------

struct ActingStateRow
{
    const char* mpName;
    bool mbAccepting;
    ActingGrammar::EnterCallback mpOnEnter;
};

const ActingStateRow kActingStates[] = {
    {"START", false, nullptr},
    {"ACTOR", false, &OnActorWord},
    {"LOOK", true, &OnChannelWord<ActingCommand::eChannel_LookAt>},
    {"ACT", false, &OnChannelWord<ActingCommand::eChannel_Acting>},
    {"STOP", true, &OnKindWord<ActingCommand::eKind_Stop>},
    {"PAUSE", true, &OnKindWord<ActingCommand::eKind_Pause>},
    {"SILENT", true, &OnKindWord<ActingCommand::eKind_Silent>},
    {"STOPLOOK", true, &OnChannelWord<ActingCommand::eChannel_LookAt>},
    {"STOPACT", true, &OnChannelWord<ActingCommand::eChannel_Acting>},
    {"LOOKPREPOSITION", false, nullptr},
    {"NATLANGMOD", false, &OnNatLangModWord},
    {"PALCLASS", true, &OnPaletteClassWord},
    {"INTENSITY", true, &OnIntensityWord},
    {"FACEACCENT", true, &OnAccentWord<kFaceAccentPrefix, kFaceAccentKey>},
    {"BODYACCENT", true, &OnAccentWord<kBodyAccentPrefix, kBodyAccentKey>},
    {"LOOKTARGET", true, &OnLookTargetWord},
    {"MODPALCLASS", true, &OnPaletteClassWord},
    {"PAUSETIME", true, &OnParamWord<kPauseTimeKey>},
    {"IMMEDIATELY", true, &OnImmediatelyWord},
    {"LINELENGTH", true, &OnParamWord<kLineLengthKey>},
    {"ALIAS", false, &OnKindWord<ActingCommand::eKind_Alias>},
    {"ALIASID", true, &OnParamWord<kAliasIDKey>},
};

struct ActingTransitionRow
{
    const char* mpFrom;
    const char* mpClass;
    const char* mpTo;
};

// "moods" stands for the four mood classes, each leading to its own state.
const ActingTransitionRow kActingTransitions[] = {
    {"START", "actor", "ACTOR"},
    {"START", "look", "LOOK"},
    {"START", "act", "ACT"},
    {"START", "moods", nullptr},
    {"START", "stop", "STOP"},
    {"START", "natlangmod", "NATLANGMOD"},
    {"START", "pause", "PAUSE"},
    {"START", "immediately", "IMMEDIATELY"},
    {"START", "silent", "SILENT"},
    {"START", "alias", "ALIAS"},
    {"ACTOR", "look", "LOOK"},
    {"ACTOR", "act", "ACT"},
    {"ACTOR", "moods", nullptr},
    {"ACTOR", "stop", "STOP"},
    {"ACTOR", "natlangmod", "NATLANGMOD"},
    {"LOOK", "preposition", "LOOKPREPOSITION"},
    {"LOOK", "agent", "LOOKTARGET"},
    {"LOOK", "actor", "LOOKTARGET"},
    {"LOOK", "cam", "LOOKTARGET"},
    {"LOOK", "stop", "STOPLOOK"},
    {"ACT", "natlangmod", "NATLANGMOD"},
    {"ACT", "moods", nullptr},
    {"STOP", "look", "STOPLOOK"},
    {"STOP", "act", "STOPACT"},
    {"STOP", "moods", nullptr},
    {"STOP", "natlangmod", "NATLANGMOD"},
    {"PAUSE", "float", "PAUSETIME"},
    {"SILENT", "float", "LINELENGTH"},
    {"STOPLOOK", "preposition", "LOOKPREPOSITION"},
    {"STOPLOOK", "agent", "LOOKTARGET"},
    {"STOPLOOK", "actor", "LOOKTARGET"},
    {"STOPLOOK", "cam", "LOOKTARGET"},
    {"STOPACT", "natlangmod", "NATLANGMOD"},
    {"STOPACT", "moods", nullptr},
    {"LOOKPREPOSITION", "agent", "LOOKTARGET"},
    {"LOOKPREPOSITION", "actor", "LOOKTARGET"},
    {"LOOKPREPOSITION", "cam", "LOOKTARGET"},
    {"NATLANGMOD", "palclass", "MODPALCLASS"},
    {"ALIAS", "float", "ALIASID"},
};

const char* const kActingMoodClasses[][2] = {
    {"palclass", "PALCLASS"},
    {"intensity", "INTENSITY"},
    {"faceaccent", "FACEACCENT"},
    {"bodyaccent", "BODYACCENT"},
};

ActingGrammar BuildActingGrammar()
{
    ActingGrammar grammar;
    grammar.mStartState = "START";
    grammar.mpfnTranslate = &ClassifyActingWord;
    for (const ActingStateRow& row : kActingStates)
        grammar.AddState(String(row.mpName), row.mbAccepting, row.mpOnEnter);
    for (const ActingTransitionRow& row : kActingTransitions)
    {
        if (row.mpTo != nullptr)
        {
            grammar.AddTransition(String(row.mpFrom), String(row.mpClass), String(row.mpTo));
            continue;
        }
        for (const auto& mood : kActingMoodClasses)
            grammar.AddTransition(String(row.mpFrom), String(mood[0]), String(mood[1]));
    }
    grammar.Reset();
    return grammar;
}

using ActingState = decltype(ActingGrammar::mStates)::mapped_type;

// The state of that name, null when the grammar holds none (an empty state: it accepts nothing,
// does nothing and leads nowhere). The grammar never changes once built, so its states stay put.
const ActingState* FindActingState(const ActingGrammar& grammar, const String& name)
{
    auto found = grammar.mStates.find(name);
    return found != grammar.mStates.end() ? &found->second : nullptr;
}

// One parse's place in the grammar.
struct ActingCursor
{
    const ActingState* mpState = nullptr;
    bool mbAccepted = false;
};

bool FeedActingWord(const ActingGrammar& grammar, ActingCursor& cursor, const String& word, ActingCommand& record)
{
    if (cursor.mpState == nullptr)
        return false;
    String wordClass;
    ClassifyActingWord(word, wordClass, &record);
    auto transition = cursor.mpState->mTransitions.find(wordClass);
    if (transition == cursor.mpState->mTransitions.end())
        return false;
    const ActingState* next = FindActingState(grammar, transition->second);
    cursor.mpState = next;
    cursor.mbAccepted = next != nullptr && next->mbAccepting;
    if (next != nullptr && next->mpfnOnEnter != nullptr)
        next->mpfnOnEnter(word, &record);
    return true;
}

// The words of the text between blanks and commas (no empty words).
DCArray<String> SplitActingWords(const String& text)
{
    DCArray<String> words;
    size_t start = text.find_first_not_of(" ,");
    while (start != String::npos)
    {
        const size_t end = text.find_first_of(" ,", start);
        words.Push(text.substr(start, end == String::npos ? String::npos : end - start));
        start = end == String::npos ? String::npos : text.find_first_not_of(" ,", end);
    }
    return words;
}
} // namespace

const ActingGrammar& GetActingGrammar()
{
    static const ActingGrammar sGrammar = BuildActingGrammar();
    return sGrammar;
}

void ClassifyActingWord(const String& word, String& wordClass, void* pContext)
{
    const ActingCommand* record = static_cast<const ActingCommand*>(pContext);
    const ActingWordTexts& texts = WordTexts();
    if (IsKnownActor(word))
    {
        wordClass = texts.mActor;
        return;
    }
    if (Agent::FindAgent(Symbol(word)) != nullptr)
    {
        wordClass = texts.mAgent;
        return;
    }
    for (const ActingWordTexts::Keyword& keyword : texts.mKeywords)
    {
        if (IsAnyOfNoCase(word, keyword.mNames, kActingKeywordNames) ||
            (!keyword.mPrefix.empty() && word.StartsWith(keyword.mPrefix)))
        {
            wordClass = keyword.mClass;
            return;
        }
    }
    if (IsActingNumber(word))
        wordClass = texts.mFloat;
    else if (word.StartsWith(texts.mIntensityPrefix))
        wordClass = texts.mIntensity;
    else if (word.StartsWith(texts.mFaceAccentPrefix))
        wordClass = texts.mFaceAccent;
    else if (word.StartsWith(texts.mBodyAccentPrefix))
        wordClass = texts.mBodyAccent;
    else if (record != nullptr && !record->mActor.empty() && IsMoodOfActor(word, record->mActor))
        wordClass = texts.mPalClass;
    else
        wordClass = word;
}

bool ParseActingCommands(ActingCommand& command, const String& text, const String& actor)
{
    command.mActor = actor;
    const ActingGrammar& grammar = GetActingGrammar();
    ActingCursor cursor;
    cursor.mpState = FindActingState(grammar, grammar.mStartState);
    cursor.mbAccepted = cursor.mpState != nullptr && cursor.mpState->mbAccepting;
    DCArray<String> pending;
    const DCArray<String> words = SplitActingWords(text);
    for (int32_t w = 0; w < words.GetSize(); ++w)
    {
        bool accepted = FeedActingWord(grammar, cursor, words[w], command);
        for (int32_t p = 0; !accepted && p < pending.GetSize(); ++p)
        {
            pending[p] += " ";
            pending[p] += words[w];
            accepted = FeedActingWord(grammar, cursor, pending[p], command);
        }
        if (accepted)
            pending.Truncate(0);
        else
            pending.Push(words[w]);
    }
    command.mbParsed = cursor.mbAccepted;
    return command.mbParsed;
}
