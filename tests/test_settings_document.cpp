// The settings document that start-up builds, as the whole program writes it
// into its summary ("_settings"): the command file's members, "_input",
// "common", the command-line values that override the file's, the members
// that self-test and sanitize leave null, and the number forms of -s and -i.
#include <gtest/gtest.h>
#include <json/json.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fake_host_tree.h"
#include "program_run.h"
#include "vorn.h"
#include "vorn_definitions.h"

namespace fs = std::filesystem;

namespace {

using vorn_test::FakeHostTree;
using vorn_test::ProgramRun;

// A command file of the type with every member it requires: one sample of a
// reading that asks for nothing but the capability data, every 1000 ms; a
// self-test that is short; a block erase.
Json::Value CommandFile(const std::string& type) {
    const std::vector<std::string>& required =
        type == "read" ? READINFO_PARAMETERS : (type == "self-test" ? SELFTEST_PARAMETERS : SANITIZE_PARAMETERS);
    Json::Value file(Json::objectValue);
    file["command type"] = type;
    for (const std::string& name : required) file[name] = false;
    file["short description"] = "settings run";
    if (type == "read") {
        file["samples"] = 2;
        file["interval in ms"] = 1000;
        file["fail limit"] = 1;
        for (const char* text : {"compare type", "compare file", "rules file"}) file[text] = "";
    } else {
        file["display sample interval in sec"] = 0;
        if (type == "self-test") file["abort time"] = 0;
        if (type == "sanitize") file["sanitize type"] = "block";
    }
    return file;
}

// The controller that lets each command run to its passing end. A read run
// is ended by Ctrl-C during its first wait, so that it takes at most two
// samples whatever number of samples it was given.
const std::string READ_CONTROLLER = "read-ctrl-c-in-first-wait";

std::string ControllerFor(const std::string& type) {
    return type == "read" ? READ_CONTROLLER : (type == "self-test" ? "self-test-passes" : "sanitize-block-passes");
}

std::string SummaryName(const std::string& type) {
    return type == "read" ? "read.summary.json" : (type == "self-test" ? "selftest.summary.json" : "sanitize.summary.json");
}

// A host with the drives given and a working directory of its own.
struct Workspace : vorn_test::ProgramWorkspace {
    explicit Workspace(const std::vector<std::string>& drives = {"0"}) {
        for (const std::string& number : drives) Drive(number);
    }

    // The summary's copy of the settings document; null when no summary was written.
    Json::Value Settings(const std::string& directory, const std::string& summaryName) const {
        const std::string path = Path(directory + "/" + summaryName);
        if (!fs::exists(path)) return Json::Value();
        Json::Value summary;
        vorn::ReadJsonFile(path, summary);
        return summary["_settings"];
    }
};

// The settings document of a run: the command file's root, then "_input" and
// "common" written into it (merged with objects of those names the file holds).
Json::Value Expected(const Json::Value& root, const std::string& commandLine, const std::string& fileName,
                     const std::string& logDirectory, const std::string& drive) {
    Json::Value settings = root;
    settings["_input"]["cmd file"] = root;
    settings["_input"]["command line"] = commandLine;
    settings["_input"]["cmd file name"] = fileName;
    settings["common"]["log directory"] = logDirectory;
    settings["common"]["drive"] = drive;
    settings["common"]["nvme path"] = "/dev/nvme" + drive;
    return settings;
}

}  // namespace

TEST(SettingsDocument, CommandFileWithInputAndCommon) {
    Json::Value merged = CommandFile("read");
    merged["_input"]["operator"] = "kept";
    merged["common"]["site"] = "kept too";
    merged["common"]["drive"] = "7";  // replaced by the drive selected
    merged["lab notes"] = Json::Value(Json::arrayValue);
    merged["lab notes"].append("further members travel unchanged");

    const struct {
        const char* name;
        std::string type;
        Json::Value file;
        std::string fileName;
        std::vector<std::string> arguments;
        std::vector<std::string> drives;
        std::string directory;  // the log directory as given, below the working directory
        std::string drive;      // the drive selected
    } cases[] = {
        {"read with every default: read.cmd.json, the working directory, the first drive listed", "read",
         CommandFile("read"), "read.cmd.json", {}, {"0"}, ".", "0"},
        {"read with a name, a directory and a drive", "read", CommandFile("read"), "run.cmd.json",
         {"run", "-d", "logs", "-n", "1"}, {"0", "1"}, "logs", "1"},
        {"a name that holds .cmd.json stays as it is", "read", CommandFile("read"), "run.cmd.json.old",
         {"run.cmd.json.old", "--dir", "logs"}, {"0"}, "logs", "0"},
        {"_input and common of the file are merged", "read", merged, "read.cmd.json",
         {"read", "--nvme", "0", "-d", "logs"}, {"0"}, "logs", "0"},
        {"self-test", "self-test", CommandFile("self-test"), "op.cmd.json", {"op", "-n", "0", "-d", "logs"}, {"0"},
         "logs", "0"},
        {"sanitize", "sanitize", CommandFile("sanitize"), "op.cmd.json", {"op", "-n", "0", "-d", "logs"}, {"0"},
         "logs", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace w(c.drives);
        w.CommandFile(c.fileName, c.file);
        std::string commandLine = "quorvex";
        for (const std::string& argument : c.arguments) commandLine += " " + argument;

        const ProgramRun run = w.Run(c.arguments, ControllerFor(c.type));
        EXPECT_EQ(run.status, 0) << run.console;

        Json::Value expected = Expected(c.file, commandLine, c.fileName, w.Cwd() + "/" + c.directory, c.drive);
        if (c.type == "read") {
            expected.removeMember("compare file");  // the read summary leaves it out
        } else {
            // Self-test and sanitize look both up, so both stand, null.
            expected["rules file"] = Json::Value();
            expected["compare file"] = Json::Value();
        }
        EXPECT_EQ(w.Settings(c.directory, SummaryName(c.type)), expected);
    }
}

// Each value given on the command line replaces the command file's; the copy
// of the command file in "_input" keeps the file's own.
TEST(SettingsDocument, CommandLineOverridesTheCommandFile) {
    Json::Value readFile = CommandFile("read");
    readFile["rules file"] = "file";
    readFile["compare file"] = "not-there.json";
    Json::Value selfTestFile = CommandFile("self-test");
    selfTestFile["extended self-test"] = false;

    const struct {
        const char* name;
        std::string type;
        Json::Value file;
        std::vector<std::string> options;
        const char* member;
        Json::Value value;  // the member in the settings document; null: as in the file
    } cases[] = {
        {"-s", "read", readFile, {"-s", "1"}, "samples", 1},
        {"-i", "read", readFile, {"-i", "0"}, "interval in ms", 0},
        {"-r", "read", readFile, {"-r", "cli"}, "rules file", "cli"},
        {"--rules", "read", readFile, {"--rules", "cli.rules.json"}, "rules file", "cli.rules.json"},
        {"-r with an empty text is not given", "read", readFile, {"-r", ""}, "rules file", Json::Value()},
        {"the later -s wins", "read", readFile, {"-s", "3", "-s", "1"}, "samples", 1},
        {"-e on self-test", "self-test", selfTestFile, {"-e"}, "extended self-test", true},
        {"--extended on sanitize adds the member", "sanitize", CommandFile("sanitize"), {"--extended"},
         "extended self-test", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace w;
        w.CommandFile("op.cmd.json", c.file);
        for (const char* rules : {"file.rules.json", "cli.rules.json"}) w.File(rules, R"({"rules": []})");
        w.File("earlier.json", R"({"_metadata": {"file type": "nvme info"}})");
        std::vector<std::string> arguments = {"op", "-n", "0", "-d", "logs", "-c", "earlier.json"};
        if (c.type != "read") arguments.resize(5);
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());

        const ProgramRun run = w.Run(arguments, ControllerFor(c.type));
        const Json::Value settings = w.Settings("logs", SummaryName(c.type));
        ASSERT_TRUE(settings.isObject()) << run.console;
        EXPECT_EQ(settings[c.member], c.value.isNull() ? c.file[c.member] : c.value);
        EXPECT_EQ(settings["_input"]["cmd file"], c.file);
    }
}

// -c names the compare file in place of the command file's: the read
// summary leaves the member out, so the banner and the run show which file
// was read.
TEST(SettingsDocument, CompareFileOnTheCommandLineOverridesTheCommandFile) {
    Json::Value file = CommandFile("read");
    file["compare file"] = "not-there.json";
    for (const char* option : {"-c", "--compare"}) {
        SCOPED_TRACE(option);
        Workspace w;
        w.CommandFile("read.cmd.json", file);
        w.File("earlier.json", R"({"_metadata": {"file type": "nvme info"}})");

        const ProgramRun run = w.Run({"read", "-d", "logs", option, "earlier.json"}, READ_CONTROLLER);
        EXPECT_NE(run.console.find("\n Compare File:       " + w.Cwd() + "/earlier.json\n"), std::string::npos)
            << run.console;
        const Json::Value settings = w.Settings("logs", "read.summary.json");
        ASSERT_TRUE(settings.isObject()) << run.console;
        EXPECT_FALSE(settings.isMember("compare file"));
        EXPECT_EQ(settings["_input"]["cmd file"]["compare file"], "not-there.json");
    }
    {
        SCOPED_TRACE("-c with an empty text is not given: the command file's compare file is looked for");
        Workspace w;
        w.CommandFile("read.cmd.json", file);
        const ProgramRun run = w.Run({"read", "-d", "logs", "-c", ""}, READ_CONTROLLER);
        EXPECT_NE(run.console.find("Failed to find compare file: " + w.Cwd() + "/not-there.json\n"), std::string::npos)
            << run.console;
    }
}

// The numbers of -s and -i: signed decimal, read as the standard library
// reads it (leading white space, a sign, digits up to the first other
// character). -1 is the same as not giving the option. Text without digits
// and numbers beyond 32 bits end start-up before the log directory is made;
// other negative numbers go into the settings document as they are, and the
// read command, which reads them as unsigned, ends as an unexpected failure.
TEST(SettingsDocument, NumberFormsOfSamplesAndInterval) {
    const std::string notANumber = "\nUnhandled Exception:\nstoi\n @ Main:  source/quorvex 489\n[FAIL] quorvex returned 17\n";
    const std::string notUnsigned = " NVMe:            /dev/nvme0\n\nUnhandled Exception:\nLargestInt out of UInt range\n"
                                    " @ Read source/getinfo 425\n @ Main:  source/quorvex 489\n[FAIL] quorvex returned 17\n";
    enum Outcome { VALUE, NOT_A_NUMBER, NOT_UNSIGNED };
    // The file's own values: 2 samples, 1000 ms.
    const struct {
        const char* option;
        const char* text;
        Outcome outcome;
        int value = 0;  // VALUE: the member in the settings document
    } cases[] = {
        {"-s", "1", VALUE, 1},
        {"-s", "+1", VALUE, 1},
        {"-s", " 1", VALUE, 1},
        {"-s", "\t\n1", VALUE, 1},
        {"-s", "001", VALUE, 1},
        {"-s", "1 sample", VALUE, 1},
        {"-s", "1.9", VALUE, 1},
        {"-s", "1e3", VALUE, 1},
        {"-s", "0", VALUE, 0},
        {"-s", "-0", VALUE, 0},
        {"-s", "0x10", VALUE, 0},
        {"-s", "-1", VALUE, 2},  // not given: the file's
        {"--samples", "3", VALUE, 3},
        {"-i", "2147483647", VALUE, 2147483647},
        {"-i", "10ms", VALUE, 10},
        {"-i", " +25", VALUE, 25},
        {"-i", "0", VALUE, 0},
        {"-i", "-1", VALUE, 1000},  // not given: the file's
        {"--interval", "7", VALUE, 7},
        {"-s", "", NOT_A_NUMBER},
        {"-s", " ", NOT_A_NUMBER},
        {"-s", "abc", NOT_A_NUMBER},
        {"-s", "x1", NOT_A_NUMBER},
        {"-s", "+", NOT_A_NUMBER},
        {"-s", "-", NOT_A_NUMBER},
        {"-s", "+-1", NOT_A_NUMBER},
        {"-s", "2147483648", NOT_A_NUMBER},
        {"-s", "-2147483649", NOT_A_NUMBER},
        {"-s", "99999999999999999999", NOT_A_NUMBER},
        {"--samples", "-2147483649", NOT_A_NUMBER},
        {"-i", "2147483648", NOT_A_NUMBER},
        {"-i", "ten", NOT_A_NUMBER},
        {"--interval", "", NOT_A_NUMBER},
        {"-s", "-2", NOT_UNSIGNED},
        {"-s", "-2147483648", NOT_UNSIGNED},
        {"-i", "-2", NOT_UNSIGNED},
        {"--interval", "-2147483648", NOT_UNSIGNED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " '" + c.text + "'");
        Workspace w;
        w.CommandFile("read.cmd.json", CommandFile("read"));

        const ProgramRun run = w.Run({"read", "-d", "logs", c.option, c.text}, READ_CONTROLLER);
        const Json::Value settings = w.Settings("logs", "read.summary.json");
        switch (c.outcome) {
            case VALUE: {
                EXPECT_EQ(run.status, 0) << run.console;
                const bool samples = std::string(c.option) == "-s" || std::string(c.option) == "--samples";
                EXPECT_EQ(settings[samples ? "samples" : "interval in ms"], c.value);
                EXPECT_EQ(settings["_input"]["command line"], "quorvex read -d logs " + std::string(c.option) + " " + c.text);
                break;
            }
            case NOT_A_NUMBER:
                EXPECT_EQ(run.status, 17);
                EXPECT_EQ(run.console, notANumber);
                EXPECT_FALSE(fs::exists(w.Path("logs")));
                break;
            case NOT_UNSIGNED:
                EXPECT_EQ(run.status, 17);
                ASSERT_GE(run.console.size(), notUnsigned.size()) << run.console;
                EXPECT_EQ(run.console.substr(run.console.size() - notUnsigned.size()), notUnsigned);
                EXPECT_TRUE(settings.isNull());  // no summary
                break;
        }
    }
}
