// Command files as users write them (tests/e2e, the README's example among
// them, and tests/command_files), loaded through the program's own reader:
// each is accepted as written; without any one of the members its command type
// requires it is refused with a line naming that member; a required member
// whose value is null is accepted. The required members are written out here
// as the command files' documentation gives them, so a misspelt, missing or
// extra name in the program's lists shows as a refused or accepted file.
//
// The reader runs in this process (BuildSettings, the tail of start-up) for
// the whole table; a few runs of the whole program show the console and the
// exit status of a refusal.
#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "command_file.h"
#include "command_line.h"
#include "fake_host_tree.h"
#include "log_capture.h"
#include "program_run.h"
#include "vorn_definitions.h"

namespace fs = std::filesystem;

namespace {

using vorn_test::ProgramRun;
using vorn_test::ReadWholeFile;

// The members a command file of each type must hold, in the order a refusal
// lists them. "read feature 16h" stands twice and there is none for 17h.
const std::vector<std::string> READ_MEMBERS = {
    "short description",
    "log hex data",
    "read system data",
    "read extended system data",
    "read identify controller",
    "read identify namespace",
    "read feature 01h",
    "read feature 02h",
    "read feature 03h",
    "read feature 04h",
    "read feature 05h",
    "read feature 06h",
    "read feature 07h",
    "read feature 08h",
    "read feature 09h",
    "read feature 0Ah",
    "read feature 0Bh",
    "read feature 0Ch",
    "read feature 0Dh",
    "read feature 0Eh",
    "read feature 0Fh",
    "read feature 10h",
    "read feature 11h",
    "read feature 12h",
    "read feature 13h",
    "read feature 14h",
    "read feature 15h",
    "read feature 16h",
    "read feature 16h",
    "read feature 18h",
    "read log page 01h",
    "read log page 02h",
    "read log page 03h",
    "read log page 04h",
    "read log page 05h",
    "read log page 06h",
    "read log page 07h",
    "read log page 08h",
    "read log page 09h",
    "read log page 0Ah",
    "read log page 0Bh",
    "read log page 0Ch",
    "read log page 0Dh",
    "read log page 0Eh",
    "read log page 0Fh",
    "read log page 10h",
    "samples",
    "interval in ms",
    "display sample rate",
    "log sample rate",
    "compare type",
    "compare file",
    "rules file",
    "fail limit",
    "high priority",
    "high resolution timer",
};

const std::vector<std::string> SELF_TEST_MEMBERS = {
    "short description",
    "display sample interval in sec",
    "extended self-test",
    "read command times",
    "read smart data",
    "abort time",
    "high priority",
    "high resolution timer",
};

const std::vector<std::string> SANITIZE_MEMBERS = {
    "short description",
    "display sample interval in sec",
    "sanitize type",
    "read command times",
    "read smart data",
    "high priority",
    "high resolution timer",
};

// The tests directory of the source tree (tests/golden's parent).
std::string TestsDirectory() {
    return fs::path(QUORVEX_GOLDEN_DIR).parent_path().string();
}

// One command file of the source tree. Sanitize runs only on a drive named
// with -n; the others take the first drive listed.
struct UserFile {
    std::string path;  // below tests/
    std::string type;
    const std::vector<std::string>& required;
    std::string drive;

    std::string FullPath() const { return TestsDirectory() + "/" + path; }
    std::string FileName() const { return fs::path(path).filename().string(); }
};

const UserFile USER_FILES[] = {
    {"e2e/read-all.cmd.json", "read", READ_MEMBERS, "*"},  // the README's example (scripts/run.sh)
    {"e2e/read-samples.cmd.json", "read", READ_MEMBERS, "*"},
    {"e2e/selftest.cmd.json", "self-test", SELF_TEST_MEMBERS, "*"},
    {"e2e/sanitize.cmd.json", "sanitize", SANITIZE_MEMBERS, "0"},
    {"command_files/burn-in-hourly.cmd.json", "read", READ_MEMBERS, "*"},
    {"command_files/extended-self-test.cmd.json", "self-test", SELF_TEST_MEMBERS, "*"},
    {"command_files/crypto-erase.cmd.json", "sanitize", SANITIZE_MEMBERS, "0"},
};

const UserFile& FileNamed(const std::string& name) {
    for (const UserFile& file : USER_FILES) {
        if (file.FileName() == name) return file;
    }
    throw std::invalid_argument("no command file " + name);
}

// The file's JSON, parsed here (not by the program's reader).
Json::Value Parse(const std::string& path) {
    const std::string text = ReadWholeFile(path);
    Json::Value document;
    std::string errors;
    std::istringstream stream(text);
    if (text.empty() || !Json::parseFromStream(Json::CharReaderBuilder(), stream, &document, &errors)) {
        ADD_FAILURE() << path << " is no JSON document: " << errors;
    }
    return document;
}

std::string MissingLine(const std::string& name, const std::string& type) {
    return "Invalid cmd file, missing parameter '" + name + "' required for '" + type + "' cmd type \n";
}

// The refusal of a file of the type without the members named: one line per
// entry of the list that names one of them, in list order.
std::string MissingLines(const std::vector<std::string>& required, const std::string& type,
                         const std::vector<std::string>& removed) {
    std::string lines;
    for (const std::string& name : required) {
        if (std::find(removed.begin(), removed.end(), name) != removed.end()) lines += MissingLine(name, type);
    }
    return lines;
}

// Each name of the list once, in list order.
std::vector<std::string> DistinctNames(const std::vector<std::string>& names) {
    std::vector<std::string> distinct;
    for (const std::string& name : names) {
        if (std::find(distinct.begin(), distinct.end(), name) == distinct.end()) distinct.push_back(name);
    }
    return distinct;
}

Json::Value Without(Json::Value document, const std::vector<std::string>& names) {
    for (const std::string& name : names) document.removeMember(name);
    return document;
}

// What the reader made of a command file: the settings document, or the
// text of the usage error that refused it.
struct Outcome {
    bool accepted = false;
    std::string refusal;
    Json::Value settings;
};

// The command file reader in this process, on a host with drive 0 and a
// working directory for changed copies of the files. The reader's info lines
// are captured, off the console.
class Reader {
public:
    Reader() { workspace_.Drive("0"); }

    Outcome Load(const std::string& path, const std::string& drive) {
        CommandLine line;
        line.commandFileName = path;
        line.drive = drive;
        line.text = "quorvex " + path + (drive == "*" ? "" : " -n " + drive);
        Outcome outcome;
        try {
            BuildSettings(line, workspace_.Cwd() + "/.", outcome.settings);
            outcome.accepted = true;
        } catch (const vorn::UsageError& e) {
            outcome.refusal = e.what();
        }
        return outcome;
    }

    // A changed copy of the user's file, written under its own name.
    Outcome LoadChanged(const UserFile& file, const Json::Value& document) {
        workspace_.CommandFile(file.FileName(), document);
        return Load(workspace_.Path(file.FileName()), file.drive);
    }

private:
    vorn_test::ProgramWorkspace workspace_;
    vorn_test::ScopedRootPrefix prefix_{workspace_.host};
    vorn_test::LogCapture log_{plog::info};
};

}  // namespace

// Every file is accepted as written: the settings document holds the file
// and the drive it runs on. Each holds every required member (so that the
// removals below take away something that is there), a read file none for
// feature 17h.
TEST(CommandFiles, UsersFilesAreAccepted) {
    Reader reader;
    for (const UserFile& file : USER_FILES) {
        SCOPED_TRACE(file.path);
        const Json::Value document = Parse(file.FullPath());
        ASSERT_TRUE(document.isObject());
        EXPECT_EQ(document["command type"], file.type);
        for (const std::string& name : file.required) EXPECT_TRUE(document.isMember(name)) << name;
        EXPECT_FALSE(document.isMember("read feature 17h"));

        const Outcome outcome = reader.Load(file.FullPath(), file.drive);
        ASSERT_TRUE(outcome.accepted) << outcome.refusal;
        EXPECT_EQ(outcome.settings["_input"]["cmd file"], document);
        EXPECT_EQ(outcome.settings["common"]["nvme path"], "/dev/nvme0");
    }
}

// Each required member taken away in turn is refused with the line naming it
// (two identical lines for "read feature 16h"); all of them taken away at
// once give every line, in list order and nothing else.
TEST(CommandFiles, EachMissingRequiredMemberIsNamed) {
    Reader reader;
    for (const UserFile& file : USER_FILES) {
        SCOPED_TRACE(file.path);
        const Json::Value document = Parse(file.FullPath());
        for (const std::string& name : DistinctNames(file.required)) {
            SCOPED_TRACE("without '" + name + "'");
            const Outcome outcome = reader.LoadChanged(file, Without(document, {name}));
            EXPECT_FALSE(outcome.accepted);
            EXPECT_EQ(outcome.refusal, MissingLines(file.required, file.type, {name}));
        }
        const Outcome bare = reader.LoadChanged(file, Without(document, file.required));
        EXPECT_FALSE(bare.accepted);
        std::string everyLine;
        for (const std::string& name : file.required) everyLine += MissingLine(name, file.type);
        EXPECT_EQ(bare.refusal, everyLine);
    }
}

// A required member only has to be there: every one of them null at once is
// accepted, and the settings document holds them null.
TEST(CommandFiles, RequiredMembersOnlyHaveToExist) {
    Reader reader;
    for (const UserFile& file : USER_FILES) {
        SCOPED_TRACE(file.path);
        Json::Value document = Parse(file.FullPath());
        for (const std::string& name : file.required) document[name] = Json::Value();

        const Outcome outcome = reader.LoadChanged(file, document);
        ASSERT_TRUE(outcome.accepted) << outcome.refusal;
        for (const std::string& name : file.required) {
            EXPECT_TRUE(outcome.settings.isMember(name) && outcome.settings[name].isNull()) << name;
        }
    }
}

// The whole program: a refused command file ends start-up after the command
// file line with the usage text, the lines naming what is missing and status
// 16; the README's example passes start-up on drive 0.
TEST(CommandFiles, ProgramRefusesAMissingMemberWithStatus16AndRunsTheReadmeExample) {
    const std::string usage = ReadWholeFile(std::string(QUORVEX_GOLDEN_DIR) + "/usage.txt");
    ASSERT_FALSE(usage.empty());
    const struct {
        std::string file;
        std::vector<std::string> removed;
        std::vector<std::string> options;
        std::string lines;
    } cases[] = {
        {"burn-in-hourly.cmd.json", {"read log page 0Dh"}, {}, MissingLine("read log page 0Dh", "read")},
        {"read-all.cmd.json", {"read feature 16h"}, {},
         MissingLine("read feature 16h", "read") + MissingLine("read feature 16h", "read")},
        {"extended-self-test.cmd.json", {"abort time", "short description"}, {},
         MissingLine("short description", "self-test") + MissingLine("abort time", "self-test")},
        {"crypto-erase.cmd.json", {"sanitize type"}, {"-n", "0"}, MissingLine("sanitize type", "sanitize")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        vorn_test::ProgramWorkspace w;
        w.Drive("0").CommandFile(c.file, Without(Parse(FileNamed(c.file).FullPath()), c.removed));
        std::vector<std::string> arguments = {fs::path(c.file).stem().stem().string(), "-d", "logs"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());

        const ProgramRun run = w.Run(arguments);
        EXPECT_EQ(run.status, 16);
        const std::string tail = " Command file:   " + w.Cwd() + "/" + c.file + "\n" + usage + "USAGE ERROR\n" + c.lines +
                                 "\n[FAIL] quorvex returned 16\n";
        ASSERT_GE(run.console.size(), tail.size()) << run.console;
        EXPECT_EQ(run.console.substr(run.console.size() - tail.size()), tail);
    }
    {
        SCOPED_TRACE("the README's example, named by its path");
        vorn_test::ProgramWorkspace w;
        w.Drive("0");
        const std::string path = FileNamed("read-all.cmd.json").FullPath();
        const ProgramRun run = w.Run({path, "-d", "logs"});
        EXPECT_NE(run.console.find(" Command file:   " + path + "\n NVMe:            /dev/nvme0\n"), std::string::npos)
            << run.console;
    }
}
