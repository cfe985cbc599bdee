// The save flows of the real game (first boot, a win and NEXT, an adopted
// installation key, a preference flush), each stopped at every file call it
// makes in its data folder in turn: killed there, or from there on every
// write failing as on a full disk, or every read failing with an I/O error.
// Then the game starts on what is left.
//
// The faults come from a preloaded library (support/faults/FileFaultShim.cpp)
// rather than from a seam in our file writer, so that every writer the game
// has is stopped, the event file's stdio appends included, and the engine
// carries no test code.

#include "support/GameProcess.h"
#include "support/TempFolder.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The files that hold progress; every one must be the old or the new whole file.
const std::vector<std::string> progressFiles{"gamedata.assets", "prefs.xml"};

// What one fault does, and which calls it counts.
struct Fault {
    const char* name;
    const char* family; // "write" or "read"
    const char* kind;   // "kill" or an errno name
};

void PrintTo(const Fault& fault, std::ostream* out)
{
    *out << fault.name;
}

const Fault faults[] = {
    {"crash", "write", "kill"},
    {"full_disk", "write", "ENOSPC"},
    {"read_error", "read", "EIO"},
};

// A file's state: absent, or its bytes.
using FileState = std::optional<std::string>;

FileState stateOf(const fs::path& file)
{
    if (!fs::exists(file))
        return std::nullopt;
    return readFile(file);
}

std::string describe(const FileState& state)
{
    return state ? std::to_string(state->size()) + " bytes" : std::string("absent");
}

// The save file's fields as the game writes them (docs: data/PlayerData.h).
struct SaveFields {
    std::string key;
    std::int32_t level = 0;
};

bool readLeb128(const std::string& bytes, std::size_t& at, std::uint64_t& out)
{
    out = 0;
    for (int shift = 0; shift < 64 && at < bytes.size(); shift += 7) {
        const auto byte = static_cast<unsigned char>(bytes[at++]);
        out |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
        if (!(byte & 0x80))
            return true;
    }
    return false;
}

bool readString(const std::string& bytes, std::size_t& at, std::string& out)
{
    std::uint64_t length = 0;
    if (!readLeb128(bytes, at, length) || length > bytes.size() - at)
        return false;
    out = bytes.substr(at, length);
    at += length;
    return true;
}

std::optional<SaveFields> decodeSave(const std::string& bytes)
{
    SaveFields fields;
    std::string version;
    std::size_t at = 0;
    if (!readString(bytes, at, version) || !readString(bytes, at, fields.key))
        return std::nullopt;
    // new-player byte, pay count, bought item, then the level
    at += 1 + 4 + 8;
    if (at + 4 > bytes.size())
        return std::nullopt;
    std::uint32_t level = 0;
    for (int i = 3; i >= 0; --i)
        level = (level << 8) | static_cast<unsigned char>(bytes[at + i]);
    fields.level = static_cast<std::int32_t>(level);
    return fields;
}

// The installation key kept in prefs.xml, "" when there is none.
std::string prefsKey(const std::string& prefs)
{
    const std::string marker = "key=\"VerificationKey\" value=\"";
    const auto at = prefs.find(marker);
    if (at == std::string::npos)
        return "";
    const auto start = at + marker.size();
    return prefs.substr(start, prefs.find('"', start) - start);
}

// The levels of the test's overlay: two rows, so that NEXT saves.
const char* const twoLevels = "<levelData>\n"
                              "  <level id=\"0\" name=\"Level 1\" prefab=\"Prefabs/level/level1\"/>\n"
                              "  <level id=\"1\" name=\"Level 2\" prefab=\"Prefabs/level/level1\"/>\n"
                              "</levelData>\n";

// The autoplay driver wins the first level in about 43 game seconds (its
// card opens then); NEXT a while after it.
const char* const nextScript = "50.0 click btn_next\n";
// Starts the run, opens the settings, drags the music slider and closes the
// dialog, which flushes the volumes.
const char* const volumeScript = "0.5 down 270 300\n0.55 up\n1.5 click btn_setting\n"
                                 "2.0 down 250 641\n2.1 move 200 641\n2.2 up\n3.0 click btn_contiunewin\n";

class CrashAtEveryWrite : public ::testing::TestWithParam<std::tuple<std::string, Fault>> {
protected:
    TempFolder root;

    fs::path overlay() const { return root / "resources"; }

    void SetUp() override
    {
        fs::create_directories(overlay() / "xmlData");
        std::ofstream(overlay() / "xmlData" / "level.xml") << twoLevels;
        std::ofstream(root / "next.txt") << nextScript;
        std::ofstream(root / "volume.txt") << volumeScript;
    }

    // The game on `data` with the overlay, these arguments and environment.
    game_process::Result play(const fs::path& data, std::vector<std::string> arguments,
                              const std::vector<std::string>& environment = {}) const
    {
        std::vector<std::string> all{"--headless", "--data-dir", data.string(), "--resources", overlay().string()};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return game_process::run(data.parent_path() / (data.filename().string() + "-run"), all, environment);
    }

    // Builds the data folder the flow starts from, unfaulted.
    void prepare(const std::string& flow, const fs::path& data) const
    {
        fs::create_directories(data);
        if (flow == "first_boot")
            return;
        ASSERT_EQ(play(data, {"--seconds", "1"}).exitCode, 0);
        if (flow == "adopted_key") {
            ASSERT_EQ(play(data, {"--autoplay", "--seconds", "52", "--input", (root / "next.txt").string()}).exitCode,
                      0);
            // Damaged: the boot keeps it aside and takes the save file's key.
            std::ofstream(data / "prefs.xml", std::ios::trunc) << "<preferences><string key=";
        }
    }

    std::vector<std::string> flowArguments(const std::string& flow) const
    {
        if (flow == "win_next")
            return {"--autoplay", "--seconds", "52", "--input", (root / "next.txt").string()};
        if (flow == "preference_flush")
            return {"--seconds", "4", "--input", (root / "volume.txt").string()};
        return {"--seconds", "1"};
    }

    std::vector<std::string> faultEnvironment(const fs::path& data, const Fault& fault, long at,
                                              const fs::path& log = {}) const
    {
        std::vector<std::string> environment{"LD_PRELOAD=" CRUST_FILE_FAULT_SHIM, "CRUST_FAULT_DIR=" + data.string(),
                                             std::string("CRUST_FAULT_FAMILY=") + fault.family,
                                             std::string("CRUST_FAULT_KIND=") + fault.kind,
                                             "CRUST_FAULT_AT=" + std::to_string(at),
                                             // the sanitizer builds: our library comes first
                                             "ASAN_OPTIONS=verify_asan_link_order=0"};
        if (!log.empty())
            environment.push_back("CRUST_FAULT_LOG=" + log.string());
        return environment;
    }
};

// Catches a save flow that a crash, a full disk or a read error at any one
// file call leaves with a file neither old nor new, a damaged file, a save
// whose key is not the preferences' key, a level the player never reached,
// or a game that no longer starts.
TEST_P(CrashAtEveryWrite, LeavesOldOrNewProgressThatStarts)
{
    const auto& [flow, fault] = GetParam();
    const fs::path base = root / "base";
    prepare(flow, base);
    if (HasFatalFailure())
        return;
    std::map<std::string, FileState> before;
    for (const std::string& name : progressFiles)
        before[name] = stateOf(base / name);

    // The whole flow once, counting the calls that may be stopped.
    const fs::path reference = root / "reference";
    fs::copy(base, reference, fs::copy_options::recursive);
    const fs::path calls = root / "calls.txt";
    ASSERT_EQ(play(reference, flowArguments(flow), faultEnvironment(reference, fault, 0, calls)).exitCode, 0);
    std::map<std::string, FileState> after;
    for (const std::string& name : progressFiles)
        after[name] = stateOf(reference / name);
    std::vector<std::string> callNames;
    {
        std::istringstream lines(readFile(calls));
        for (std::string line; std::getline(lines, line);)
            callNames.push_back(line);
    }
    ASSERT_FALSE(callNames.empty()) << "the flow made no " << fault.family << " call in its data folder";
    if (std::string(fault.family) == "write") {
        ASSERT_NE(before, after) << "the flow changed no progress file";
    }
    std::vector<std::string> keptAside; // by the flow itself, such as a damaged prefs.xml
    for (const auto& entry : fs::directory_iterator(reference))
        keptAside.push_back(entry.path().filename().string());
    std::vector<std::int32_t> reached;
    for (const auto* states : {&before, &after}) {
        const FileState& save = states->at("gamedata.assets");
        if (const auto fields = save ? decodeSave(*save) : std::nullopt)
            reached.push_back(fields->level);
    }

    for (std::size_t at = 1; at <= callNames.size(); ++at) {
        SCOPED_TRACE(std::string(fault.name) + " at call " + callNames[at - 1]);
        const fs::path data = root / ("at" + std::to_string(at));
        fs::copy(base, data, fs::copy_options::recursive);
        const auto faulted = play(data, flowArguments(flow), faultEnvironment(data, fault, static_cast<long>(at)));
        if (std::string(fault.kind) != "kill") {
            EXPECT_TRUE(faulted.exitCode == 0 || faulted.exitCode == 3) << "exit " << faulted.exitCode << "\n"
                                                                        << faulted.errors;
        }

        for (const std::string& name : progressFiles) {
            const FileState now = stateOf(data / name);
            // A damaged file the flow keeps aside is the old file, whole.
            const bool keptWhole = !now && before[name] && stateOf(data / (name + ".damaged")) == before[name];
            EXPECT_TRUE(now == before[name] || now == after[name] || keptWhole)
                << name << " is " << describe(now) << ", neither the old " << describe(before[name]) << " nor the new "
                << describe(after[name]);
        }
        for (const auto& entry : fs::directory_iterator(data)) {
            const std::string name = entry.path().filename().string();
            if (name.find(".damaged") != std::string::npos) {
                EXPECT_NE(std::find(keptAside.begin(), keptAside.end(), name), keptAside.end())
                    << "kept aside as damaged: " << name;
            }
        }

        // The game starts on what is left and keeps what it finds.
        const auto next = play(data, {"--seconds", "0.5"});
        EXPECT_EQ(next.exitCode, 0) << next.errors;
        const FileState save = stateOf(data / "gamedata.assets");
        ASSERT_TRUE(save) << "no save file after a start";
        const auto fields = decodeSave(*save);
        ASSERT_TRUE(fields) << "the save file does not read whole";
        EXPECT_EQ(fields->key, prefsKey(readFile(data / "prefs.xml"))) << "the save's key is not the installation's";
        if (!reached.empty()) {
            EXPECT_NE(std::find(reached.begin(), reached.end(), fields->level), reached.end())
                << "level " << fields->level << " was never reached";
        }
        if (HasFailure())
            return;
        fs::remove_all(data);
        fs::remove_all(root / ("at" + std::to_string(at) + "-run"));
    }
}

std::string caseName(const ::testing::TestParamInfo<CrashAtEveryWrite::ParamType>& test)
{
    return std::get<0>(test.param) + "_" + std::get<1>(test.param).name;
}

INSTANTIATE_TEST_SUITE_P(SaveFlows, CrashAtEveryWrite,
                         ::testing::Combine(::testing::Values("first_boot", "win_next", "adopted_key",
                                                              "preference_flush"),
                                            ::testing::ValuesIn(faults)),
                         caseName);

} // namespace
