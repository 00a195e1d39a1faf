#pragma once

// A ballot (an id and its choices in the order they were added) and a choice (named text fields,
// ordered by byte comparison of the name; the field "id" names the choice in vote results).

#include "network/voting/VarnNet.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CVarnNetBallotChoice final : public IVarnNetBallotChoice
{
public:
    bool SetField(const char* name, const char* value) override;
    bool SetField(const std::string& name, const std::string& value);
    // A copy of the field's value; the empty text when there is none.
    std::string GetField(const std::string& name) const;
    bool HasField(const std::string& name) const { return mFields.count(name) != 0; }
    const std::map<std::string, std::string>& GetFields() const { return mFields; }

private:
    std::map<std::string, std::string> mFields;
};

class CVarnNetBallot final : public IVarnNetBallot
{
public:
    explicit CVarnNetBallot(std::string id) : mId(std::move(id)) {}
    IVarnNetBallotChoice* AddChoice() override;

    std::string GetBallotID() const { return mId; }
    const std::string& GetId() const { return mId; }
    const std::vector<std::unique_ptr<CVarnNetBallotChoice>>& GetChoices() const { return mChoices; }

private:
    std::string mId;
    std::vector<std::unique_ptr<CVarnNetBallotChoice>> mChoices;
};
