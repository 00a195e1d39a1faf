// The voting client's messages: what each received line does to the web clients, ballot and
// totals, the posting of ballots, and the two summaries the game reads. Every message is one JSON
// object written compactly (members in byte order of their names) and followed by a line feed;
// the send queue adds CR LF.
//
// The service's messages are outside data: a line that is not a JSON object is ignored (as a first
// line it refuses the connection), and so is a message that holds an array or an object where text
// is expected.

#include "network/voting/VarnNetCore.h"

#include "core/diag/Diagnostics.h"

#include <json/json.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <exception>
#include <strings.h>

namespace VarnNetProtocol
{

constexpr const char* kProtocolLogCategory = "VarnNet";

// Thrown inside one line's handling only, for a member that cannot be read as text.
struct NotText
{
};

// A member's value as text, or the default when the member is absent.
std::string MemberText(const Json::Value& object, const char* name, const char* fallback)
{
    const Json::Value* value = object.find(name, name + std::strlen(name));
    if (value == nullptr)
        return fallback;
    if (value->isArray() || value->isObject())
        throw NotText{};
    return value->asString();
}

std::string ValueText(const Json::Value& value)
{
    if (value.isArray() || value.isObject())
        throw NotText{};
    return value.asString();
}

// Leading white space and a sign, then decimal digits up to the first other character; no digits
// gives 0. Values past the 32-bit range saturate.
int32_t ReadDecimal(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<int64_t>(INT32_MAX) + 1)
            value = static_cast<int64_t>(INT32_MAX) + 1;
    }
    value = negative ? -value : value;
    return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

bool EqualsIgnoringCase(const std::string& a, const char* b)
{
    return strcasecmp(a.c_str(), b) == 0 && std::strlen(b) == a.size();
}

String ToString(const std::string& text)
{
    return String(text.data(), text.size());
}

std::string Write(const Json::Value& value)
{
    Json::FastWriter writer;
    return writer.write(value);
}

} // namespace VarnNetProtocol

using namespace VarnNetProtocol;

void CVarnNetCore::HandleLine(const char* line, size_t length)
{
    const int32_t state = mState.load();
    if (state < VARNNET_STATE_SERVER_CONNECTING || state > VARNNET_STATE_SERVER_DISCONNECTING)
        return;
    Json::Value root;
    const bool parsed = mReader->parse(line, line + length, root, false);
    try
    {
        if (!parsed || !root.isObject())
            root = Json::Value(Json::objectValue);
        HandleParsedLine(root);
    }
    catch (const NotText&)
    {
        EngineLog(LogLevel::Diagnostic, kProtocolLogCategory,
                  "a message with an array or object where text belongs is ignored\n");
    }
    catch (const std::exception& error)
    {
        EngineLog(LogLevel::Report, kProtocolLogCategory, "a received message could not be handled: %s\n",
                  error.what());
    }
}

void CVarnNetCore::HandleParsedLine(const Json::Value& root)
{
    const int32_t state = mState.load();
    if (state == VARNNET_STATE_SERVER_CONNECTING)
    {
        AcceptOrRefuse(root);
        return;
    }
    const std::string type = MemberText(root, "message_type", "invalid");
    if (type == "cp_webclient_connect_room")
        HandleWebClientConnect(root);
    else if (type == "cp_webclient_feedback")
        HandleWebClientFeedback(root);
    else if (type == "cp_webclient_disconnect")
        HandleWebClientDisconnect(root);
    else if (type == "cp_webclient_vote")
    {
        if (state == VARNNET_STATE_VOTING)
            HandleWebClientVote(root);
    }
    else if (type == "cp_request_varnnet_state")
        SendStateReply();
    else if (type == "cp_server_webclient_count")
        HandleWebClientCount(root);
    else if (type == "cp_server_feedback_totals")
        HandleFeedbackTotals(root);
    else if (type == "cp_server_vote_totals")
        HandleVoteTotals(root);
}

void CVarnNetCore::AcceptOrRefuse(const Json::Value& root)
{
    std::string status;
    try
    {
        status = MemberText(root, "status", "invalid");
    }
    catch (const NotText&)
    {
        status = "invalid";
    }
    if (status != "connected")
    {
        SetState(VARNNET_STATE_SERVER_DISCONNECTED, VARNNET_REASON_REFUSED);
        StopConnection();
        return;
    }
    mWebClientCount = 0;
    mThumbsUp = 0;
    mThumbsDown = 0;
    if (!StartSending())
    {
        SetState(VARNNET_STATE_SERVER_DISCONNECTED, VARNNET_REASON_CONNECTION_LOST);
        StopConnection();
        return;
    }
    SetState(VARNNET_STATE_CONNECTED, VARNNET_REASON_NONE);
    if (mInEpisode)
        SetState(VARNNET_STATE_IN_EPISODE, VARNNET_REASON_NONE);
    Json::Value message(Json::objectValue);
    message["message_type"] = "cp_gameclient_connected";
    message["room_code"] = mRoomCode;
    SendMessage(message);
}

bool CVarnNetCore::IsOwnRoom(const Json::Value& root) const
{
    return MemberText(root, "room_code", "invalid") == mRoomCode;
}

bool CVarnNetCore::HandleWebClientConnect(const Json::Value& root)
{
    if (!IsOwnRoom(root))
        return false;
    const std::string uuid = MemberText(root, "uuid", "Invalid");
    if (uuid == "Invalid" || GetWebClientByID(uuid.c_str()) != nullptr || mWebClients.size() >= kMaxWebClients)
        return false;
    auto client = std::make_unique<CVarnNetWebClient>();
    for (auto it = root.begin(); it != root.end(); ++it)
    {
        const std::string name = it.name();
        if (EqualsIgnoringCase(name, "message_type") || EqualsIgnoringCase(name, "room_code"))
            continue;
        const std::string value = ValueText(*it);
        if (!client->SetPropertyOfKind(name, &value, VARNNET_PROP_ROOM))
            return false;
    }
    CVarnNetWebClient* added = client.get();
    mWebClients.emplace(uuid, std::move(client));
    if (mpListener != nullptr)
        mpListener->OnWebClientConnect(added);
    return true;
}

bool CVarnNetCore::HandleWebClientFeedback(const Json::Value& root)
{
    if (!IsOwnRoom(root))
        return false;
    const std::string uuid = MemberText(root, "uuid", "Invalid");
    if (uuid == "Invalid")
        return false;
    auto* client = static_cast<CVarnNetWebClient*>(GetWebClientByID(uuid.c_str()));
    if (client == nullptr)
        return false;
    for (auto it = root.begin(); it != root.end(); ++it)
    {
        const std::string name = it.name();
        if (EqualsIgnoringCase(name, "message_type") || EqualsIgnoringCase(name, "room_code") ||
            EqualsIgnoringCase(name, "uuid"))
            continue;
        const std::string* current = client->FindProperty(name);
        const int64_t sum =
            static_cast<int64_t>(current != nullptr ? ReadDecimal(*current) : 0) + ReadDecimal(ValueText(*it));
        const int32_t clamped = sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : static_cast<int32_t>(sum);
        const std::string text = std::to_string(clamped);
        client->SetPropertyOfKind(name, &text, VARNNET_PROP_FEEDBACK);
    }
    if (mpListener != nullptr)
        mpListener->OnWebClientFeedback(client);
    return true;
}

bool CVarnNetCore::HandleWebClientDisconnect(const Json::Value& root)
{
    if (!IsOwnRoom(root))
        return false;
    auto it = mWebClients.find(MemberText(root, "uuid", "Invalid"));
    if (it == mWebClients.end())
        return false;
    if (mpListener != nullptr)
        mpListener->OnWebClientDisconnect(it->second.get());
    mWebClients.erase(it);
    return true;
}

bool CVarnNetCore::HandleWebClientVote(const Json::Value& root)
{
    if (!IsOwnRoom(root))
        return false;
    auto found = mWebClients.find(MemberText(root, "uuid", "Invalid"));
    if (found == mWebClients.end())
        return false;
    CVarnNetWebClient* client = found->second.get();
    for (auto it = root.begin(); it != root.end(); ++it)
    {
        const std::string name = it.name();
        if (EqualsIgnoringCase(name, "message_type") || EqualsIgnoringCase(name, "room_code"))
            continue;
        const std::string value = ValueText(*it);
        client->SetPropertyOfKind(name, &value, VARNNET_PROP_VOTE);
    }
    if (mpListener != nullptr)
        mpListener->OnWebClientVote(client);
    return true;
}

void CVarnNetCore::SendStateReply()
{
    Json::Value message(Json::objectValue);
    message["message_type"] = "cp_varnnet_state";
    message["paused"] = mPaused ? "true" : "false";
    message["room_code"] = mRoomCode;
    message["state"] = GetStateName();
    SendMessage(message);
}

bool CVarnNetCore::HandleWebClientCount(const Json::Value& root)
{
    if (!IsOwnRoom(root))
        return false;
    const std::string count = MemberText(root, "count", "Invalid");
    if (count == "Invalid")
        return false;
    mWebClientCount = ReadDecimal(count);
    return true;
}

bool CVarnNetCore::HandleFeedbackTotals(const Json::Value& root)
{
    if (!IsOwnRoom(root))
        return false;
    const std::string up = MemberText(root, "thumbsup", "Invalid");
    const std::string down = MemberText(root, "thumbsdown", "Invalid");
    if (up == "Invalid" && down == "Invalid")
        return false;
    mThumbsUp = ReadDecimal(up);
    mThumbsDown = ReadDecimal(down);
    return true;
}

bool CVarnNetCore::HandleVoteTotals(const Json::Value& root)
{
    if (mBallot == nullptr)
        return false;
    const std::string room = MemberText(root, "room_code", "invalid");
    const std::string ballot = MemberText(root, "ballotid", "invalid");
    if (room == "invalid" || ballot == "invalid" || room != mRoomCode || ballot != mBallot->GetId())
        return false;
    std::map<int32_t, int32_t> totals;
    const Json::Value* choices = root.find("choices", "choices" + 7);
    if (choices != nullptr && choices->isArray())
    {
        for (const Json::Value& choice : *choices)
        {
            if (!choice.isObject())
                continue;
            const std::string id = MemberText(choice, "id", "invalid");
            const std::string count = MemberText(choice, "count", "invalid");
            if (id != "invalid" && count != "invalid")
                totals[ReadDecimal(id)] = ReadDecimal(count);
        }
    }
    mVoteTotals = std::move(totals);
    return true;
}

int32_t CVarnNetCore::GetVoteTotal(int32_t id) const
{
    auto it = mVoteTotals.find(id);
    return it != mVoteTotals.end() ? it->second : 0;
}

bool CVarnNetCore::SendMessage(const Json::Value& message)
{
    return QueueSend(Write(message));
}

void CVarnNetCore::RemoveVotes()
{
    for (auto& [uuid, client] : mWebClients)
        client->SetPropertyOfKind("vote", nullptr, VARNNET_PROP_GAME);
}

bool CVarnNetCore::PostBallot(IVarnNetBallot* ballot)
{
    const int32_t state = mState.load();
    if (ballot == nullptr)
    {
        mLastError = VARNNET_ERROR_BAD_ARGUMENT;
        return false;
    }
    if (state < VARNNET_STATE_CONNECTED || state > VARNNET_STATE_SERVER_DISCONNECTING)
    {
        mLastError = VARNNET_ERROR_NOT_CONNECTED;
        return false;
    }
    if (state == VARNNET_STATE_VOTING)
    {
        mLastError = VARNNET_ERROR_VOTE_STATE;
        return false;
    }
    const auto* posted = static_cast<const CVarnNetBallot*>(ballot);
    Json::Value message(Json::objectValue);
    message["message_type"] = "cp_gameclient_postchoices";
    message["room_code"] = mRoomCode;
    message["ballotid"] = posted->GetId();
    if (!posted->GetChoices().empty())
    {
        Json::Value& choices = message["choices"];
        for (const auto& choice : posted->GetChoices())
        {
            Json::Value fields;
            for (const auto& [name, value] : choice->GetFields())
                fields[name] = value;
            choices.append(fields);
        }
    }
    SetState(VARNNET_STATE_VOTING, VARNNET_REASON_NONE);
    const std::string text = Write(message);
    QueueSend(text);
    RemoveVotes();
    mBallot = ParseBallotJSON(text.data(), text.size());
    mVoteTotals.clear();
    return true;
}

bool CVarnNetCore::PostBallotJSON(const char* text)
{
    const int32_t state = mState.load();
    if (state < VARNNET_STATE_CONNECTED || state > VARNNET_STATE_SERVER_DISCONNECTING)
    {
        mLastError = VARNNET_ERROR_NOT_CONNECTED;
        return false;
    }
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    mBallot = ParseBallotJSON(text != nullptr ? text : "", length);
    if (mBallot == nullptr)
        return false;
    RemoveVotes();
    SetState(VARNNET_STATE_VOTING, VARNNET_REASON_NONE);
    QueueSend(std::string(text, length));
    mVoteTotals.clear();
    return true;
}

std::unique_ptr<CVarnNetBallot> CVarnNetCore::ParseBallotJSON(const char* text, size_t length)
{
    try
    {
        Json::Reader reader;
        Json::Value root;
        if (!reader.parse(text, text + length, root, false) || !root.isObject())
            return nullptr;
        const std::string id = MemberText(root, "ballotid", "invalid");
        if (id == "invalid" || MemberText(root, "message_type", "invalid") != "cp_gameclient_postchoices" ||
            MemberText(root, "room_code", "invalid") == "invalid")
            return nullptr;
        auto ballot = std::make_unique<CVarnNetBallot>(id);
        const Json::Value* choices = root.find("choices", "choices" + 7);
        if (choices != nullptr && choices->isArray())
        {
            for (const Json::Value& element : *choices)
            {
                auto* choice = static_cast<CVarnNetBallotChoice*>(ballot->AddChoice());
                if (!element.isObject())
                    continue;
                for (auto it = element.begin(); it != element.end(); ++it)
                    choice->SetField(it.name(), ValueText(*it));
            }
        }
        return ballot;
    }
    catch (const NotText&)
    {
        return nullptr;
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
}

void CVarnNetCore::WritePropertyObjects(Json::Value& array, const std::string* idFilter) const
{
    for (const auto& [uuid, client] : mWebClients)
    {
        if (idFilter != nullptr)
        {
            const std::string* id = client->FindProperty("id");
            if (idFilter->empty() ? id != nullptr && !id->empty() : id == nullptr || *id != *idFilter)
                continue;
        }
        Json::Value properties(Json::objectValue);
        for (const auto& [name, property] : client->GetProperties())
            properties[name] = property.value;
        array.append(properties);
    }
}

String CVarnNetCore::GetWebClientListJSON()
{
    Json::Value list(Json::objectValue);
    list["count"] = mWebClientCount;
    list["message_type"] = "varnnet_webclient_list";
    if (!mWebClients.empty())
        WritePropertyObjects(list["players"], nullptr);
    list["room_code"] = mRoomCode;
    Json::Value& totals = list["totals"];
    totals["thumbsdown"] = mThumbsDown;
    totals["thumbsup"] = mThumbsUp;
    list["usetotals"] = "true";
    return ToString(Write(list));
}

String CVarnNetCore::GetVotingResultsJSON()
{
    if (mBallot == nullptr)
        return String();
    Json::Value results(Json::objectValue);
    results["ballotid"] = mBallot->GetId();
    Json::Int64 denominator = 0;
    if (!mBallot->GetChoices().empty())
    {
        Json::Value& choices = results["choices"];
        for (const auto& choice : mBallot->GetChoices())
        {
            const std::string id = choice->GetField("id");
            Json::Value entry(Json::objectValue);
            Json::Value players(Json::arrayValue);
            WritePropertyObjects(players, &id);
            const int32_t total = GetVoteTotal(ReadDecimal(id));
            const int32_t count = std::max(static_cast<int32_t>(players.size()), total);
            entry["count"] = count;
            entry["id"] = id;
            entry["players"] = std::move(players);
            denominator += count;
            choices.append(std::move(entry));
        }
    }
    results["denominator"] = denominator;
    results["message_type"] = "cp_webclient_vote";
    results["room_code"] = mRoomCode;
    if (!mWebClients.empty())
        WritePropertyObjects(results["roomplayers"], nullptr);
    return ToString(Write(results));
}
