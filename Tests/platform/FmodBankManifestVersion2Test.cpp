#include "fmod/FmodBankManifest.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{

FMOD_GUID ManifestV2Guid(uint32_t n)
{
    FMOD_GUID guid;
    guid.Data1 = n;
    guid.Data3 = 0x4321;
    guid.Data4[0] = static_cast<uint8_t>(n);
    return guid;
}

fmodstandin::BankManifestEntry ManifestV2Event(uint32_t n, int32_t lengthMs, const std::string& path)
{
    fmodstandin::BankManifestEntry entry;
    entry.guid = ManifestV2Guid(n);
    entry.lengthMs = lengthMs;
    entry.path = path;
    return entry;
}

// A manifest using every version-2 line: an event with all attributes, one playing a programmer
// sound, a bus, and two waves whose bytes hold line ends and zeros.
fmodstandin::BankManifest ManifestV2Fixture()
{
    fmodstandin::BankManifest manifest;
    fmodstandin::BankManifestEntry line = ManifestV2Event(1, 1500, "event:/Voice/Line 1234");
    line.oneShot = true;
    line.is3D = true;
    line.hasCue = true;
    line.parameters.push_back({"Stop Trigger", 0, 0.0f, 1.0f, 0.0f});
    line.parameters.push_back({"Distance Mix", 2, -0.25f, 100.5f, 0.1f});
    line.userProperties.push_back({"Count", fmodstandin::BankUserPropertyType::Integer, -7, 0.0f, ""});
    line.userProperties.push_back({"IgnorePlayerOrigin", fmodstandin::BankUserPropertyType::Boolean, 1, 0.0f, ""});
    line.userProperties.push_back({"Gain", fmodstandin::BankUserPropertyType::Float, 0, 0.3f, ""});
    line.userProperties.push_back({"Mood", fmodstandin::BankUserPropertyType::String, 0, 0.0f, "quite calm "});
    line.plays = fmodstandin::BankEventPlays::Wave;
    line.waveKey = "1234.wav";
    manifest.entries.push_back(line);
    fmodstandin::BankManifestEntry dialog = ManifestV2Event(2, 0, "event:/Voice/Dialog");
    dialog.plays = fmodstandin::BankEventPlays::Programmer;
    manifest.entries.push_back(dialog);
    fmodstandin::BankManifestEntry bus = ManifestV2Event(3, 0, "bus:/Voice");
    bus.isBus = true;
    manifest.entries.push_back(bus);
    manifest.waves.push_back({"1234.wav", std::string("RIFF\n\0\r\nWAVE", 12)});
    manifest.waves.push_back({"empty.wav", ""});
    return manifest;
}

} // namespace

TEST(FmodBankManifestVersion2, WriterAndReaderRoundTripEveryAttribute)
{
    const std::string written = fmodstandin::WriteBankManifest(ManifestV2Fixture());
    EXPECT_EQ(written.rfind("VHBANK 2\n", 0), 0u);
    fmodstandin::BankManifest read;
    std::string why;
    ASSERT_EQ(fmodstandin::ReadBankManifest(written.data(), written.size(), read, &why),
              fmodstandin::BankManifestRead::Manifest)
        << why;
    EXPECT_EQ(read.version, 2);
    ASSERT_EQ(read.entries.size(), 3u);
    const fmodstandin::BankManifestEntry& line = read.entries[0];
    EXPECT_TRUE(line.guid == ManifestV2Guid(1));
    EXPECT_EQ(line.lengthMs, 1500);
    EXPECT_EQ(line.path, "event:/Voice/Line 1234");
    EXPECT_TRUE(line.oneShot && line.is3D && line.hasCue);
    ASSERT_EQ(line.parameters.size(), 2u);
    EXPECT_EQ(line.parameters[0].name, "Stop Trigger");
    EXPECT_EQ(line.parameters[1].name, "Distance Mix");
    EXPECT_EQ(line.parameters[1].type, 2);
    EXPECT_EQ(line.parameters[1].minimum, -0.25f);
    EXPECT_EQ(line.parameters[1].maximum, 100.5f);
    EXPECT_EQ(line.parameters[1].defaultValue, 0.1f);
    ASSERT_EQ(line.userProperties.size(), 4u);
    EXPECT_EQ(line.userProperties[0].intValue, -7);
    EXPECT_EQ(line.userProperties[1].type, fmodstandin::BankUserPropertyType::Boolean);
    EXPECT_EQ(line.userProperties[1].intValue, 1);
    EXPECT_EQ(line.userProperties[2].floatValue, 0.3f);
    EXPECT_EQ(line.userProperties[3].stringValue, "quite calm ");
    EXPECT_EQ(line.plays, fmodstandin::BankEventPlays::Wave);
    EXPECT_EQ(line.waveKey, "1234.wav");
    EXPECT_EQ(read.entries[1].plays, fmodstandin::BankEventPlays::Programmer);
    EXPECT_FALSE(read.entries[1].oneShot || read.entries[1].is3D || read.entries[1].hasCue);
    EXPECT_TRUE(read.entries[2].isBus);
    ASSERT_EQ(read.waves.size(), 2u);
    const fmodstandin::BankManifestWave* wave = fmodstandin::FindBankManifestWave(read, "1234.wav");
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->bytes, std::string("RIFF\n\0\r\nWAVE", 12));
    ASSERT_NE(fmodstandin::FindBankManifestWave(read, "empty.wav"), nullptr);
    EXPECT_TRUE(fmodstandin::FindBankManifestWave(read, "empty.wav")->bytes.empty());
    EXPECT_EQ(fmodstandin::FindBankManifestWave(read, "1235.wav"), nullptr);
    EXPECT_EQ(fmodstandin::WriteBankManifest(read), written);
}

// Each attribute line sets its own field of the event above it, and nothing else.
TEST(FmodBankManifestVersion2, EachAttributeLineSetsItsField)
{
    using Entry = fmodstandin::BankManifestEntry;
    const struct
    {
        const char* line;
        std::function<bool(const Entry&)> holds;
    } cases[] = {
        {"oneshot", [](const Entry& e) { return e.oneShot && !e.is3D && !e.hasCue; }},
        {"3d", [](const Entry& e) { return e.is3D && !e.oneShot && !e.hasCue; }},
        {"cue", [](const Entry& e) { return e.hasCue && !e.oneShot && !e.is3D; }},
        {"parameter 0 -1 1 0.5 Wind Speed",
         [](const Entry& e) {
             return e.parameters.size() == 1 && e.parameters[0].name == "Wind Speed" && e.parameters[0].type == 0 &&
                    e.parameters[0].minimum == -1.0f && e.parameters[0].maximum == 1.0f &&
                    e.parameters[0].defaultValue == 0.5f;
         }},
        {"property int Priority -3",
         [](const Entry& e) {
             return e.userProperties.size() == 1 && e.userProperties[0].name == "Priority" &&
                    e.userProperties[0].type == fmodstandin::BankUserPropertyType::Integer &&
                    e.userProperties[0].intValue == -3;
         }},
        {"property bool Loud false",
         [](const Entry& e) {
             return e.userProperties.size() == 1 &&
                    e.userProperties[0].type == fmodstandin::BankUserPropertyType::Boolean &&
                    e.userProperties[0].intValue == 0;
         }},
        {"property float Gain 2.5",
         [](const Entry& e) {
             return e.userProperties.size() == 1 &&
                    e.userProperties[0].type == fmodstandin::BankUserPropertyType::Float &&
                    e.userProperties[0].floatValue == 2.5f;
         }},
        {"property string Note ",
         [](const Entry& e) {
             return e.userProperties.size() == 1 &&
                    e.userProperties[0].type == fmodstandin::BankUserPropertyType::String &&
                    e.userProperties[0].stringValue.empty();
         }},
        {"plays wave 1234.wav",
         [](const Entry& e) { return e.plays == fmodstandin::BankEventPlays::Wave && e.waveKey == "1234.wav"; }},
        {"plays programmer",
         [](const Entry& e) { return e.plays == fmodstandin::BankEventPlays::Programmer && e.waveKey.empty(); }},
    };
    const std::string event = "event " + fmodstandin::FormatGuid(ManifestV2Guid(5)) + " 10 event:/a\n";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        const std::string text = "VHBANK 2\n" + event + c.line + "\n";
        fmodstandin::BankManifest manifest;
        std::string why;
        ASSERT_EQ(fmodstandin::ReadBankManifest(text.data(), text.size(), manifest, &why),
                  fmodstandin::BankManifestRead::Manifest)
            << why;
        ASSERT_EQ(manifest.entries.size(), 1u);
        EXPECT_TRUE(c.holds(manifest.entries[0]));
        // The same line in a version-1 manifest is refused.
        const std::string version1 = "VHBANK 1\n" + event + c.line + "\n";
        EXPECT_EQ(fmodstandin::ReadBankManifest(version1.data(), version1.size(), manifest),
                  fmodstandin::BankManifestRead::Refused);
    }
}

// A bad version-2 line refuses the whole manifest, saying which line and why.
TEST(FmodBankManifestVersion2, ABadLineRefusesTheWholeManifest)
{
    const std::string event = "event " + fmodstandin::FormatGuid(ManifestV2Guid(6)) + " 10 event:/a\n";
    const std::string bus = "bus " + fmodstandin::FormatGuid(ManifestV2Guid(7)) + " bus:/\n";
    const struct
    {
        std::string text;
        const char* why;
    } cases[] = {
        {"VHBANK 2\noneshot\n" + event, "line 2: \"oneshot\" without an event before it"},
        {"VHBANK 2\n" + event + bus + "3d\n", "line 4: \"3d\" without an event before it"},
        {"VHBANK 2\n" + event + "cue now\n", "line 3: bad \"cue\" line"},
        {"VHBANK 2\n" + event + "parameter 0 0 1 x\n", "line 3: bad parameter"},
        {"VHBANK 2\n" + event + "parameter 0 0 nan 0 x\n", "line 3: bad parameter"},
        {"VHBANK 2\n" + event + "parameter -1 0 1 0 x\n", "line 3: bad parameter"},
        {"VHBANK 2\n" + event + "parameter 0 0 1 0 x\nparameter 0 0 2 0 x\n", "line 4: second parameter \"x\""},
        {"VHBANK 2\n" + event + "property int Count 1.5\n", "line 3: bad user property"},
        {"VHBANK 2\n" + event + "property bool Loud yes\n", "line 3: bad user property"},
        {"VHBANK 2\n" + event + "property float Gain inf\n", "line 3: bad user property"},
        {"VHBANK 2\n" + event + "property text Name a\n", "line 3: bad user property"},
        {"VHBANK 2\n" + event + "property string Name\n", "line 3: bad user property"},
        {"VHBANK 2\n" + event + "property int A 1\nproperty int A 2\n", "line 4: second user property \"A\""},
        {"VHBANK 2\n" + event + "plays sound x\n", "line 3: bad plays line"},
        {"VHBANK 2\n" + event + "plays wave a b\n", "line 3: bad plays line"},
        {"VHBANK 2\n" + event + "plays programmer\nplays programmer\n", "line 4: second plays line"},
        {"VHBANK 2\nwave 1.wav\n", "line 2: bad wave"},
        {"VHBANK 2\nwave 1.wav 1x\nA\n", "line 2: bad wave"},
        {"VHBANK 2\nwave 1.wav 5\nabc\n", "line 2: wave \"1.wav\" cut short"},
        {"VHBANK 2\nwave 1.wav 2\nabc\n", "line 2: wave \"1.wav\" cut short"},
        {"VHBANK 2\nwave 1.wav 99999999999\n", "line 2: bad wave"},
        {"VHBANK 2\nwave 1.wav 1\na\nwave 1.wav 1\nb\n", "line 3: second wave \"1.wav\""},
        {"VHBANK 2\nwave 1.wav 1\na\n" + event + "bogus\n", "line 4: unknown line kind \"bogus\""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        fmodstandin::BankManifest manifest;
        std::string why;
        EXPECT_EQ(fmodstandin::ReadBankManifest(c.text.data(), c.text.size(), manifest, &why),
                  fmodstandin::BankManifestRead::Refused);
        EXPECT_EQ(why, c.why);
        EXPECT_TRUE(manifest.entries.empty());
        EXPECT_TRUE(manifest.waves.empty());
    }
}

// A manifest without anything version 2 writes as version 1, which older readers still take.
TEST(FmodBankManifestVersion2, PlainManifestsStillWriteVersion1)
{
    fmodstandin::BankManifest manifest;
    manifest.entries.push_back(ManifestV2Event(8, 20, "event:/b"));
    EXPECT_EQ(fmodstandin::WriteBankManifest(manifest).rfind("VHBANK 1\n", 0), 0u);
    manifest.version = 2;
    EXPECT_EQ(fmodstandin::WriteBankManifest(manifest).rfind("VHBANK 2\n", 0), 0u);
    manifest.version = 1;
    manifest.entries[0].hasCue = true;
    EXPECT_EQ(fmodstandin::WriteBankManifest(manifest).rfind("VHBANK 2\n", 0), 0u);
}
