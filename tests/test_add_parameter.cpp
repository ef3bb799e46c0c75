// Parameter entries: vorn::AddParameter against the expanded dictionary.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <json/json.h>

#include "vorn_definitions.h"
#include "vorn_log.h"
#include "vorn_nvme.h"

namespace {

// Fixture for AddParameter. SetUpTestSuite expands the dictionary once, before any test in the
// suite runs. The tests depend on that: the numbered names such as "Namespace 1 LBA 15 Relative
// Performance (RP)" are only accepted after the expansion, and the "#" template names are refused.
class AddParameter : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vorn::ExpandParameterInfo(); }
};

// Builds the value AddParameter is expected to store under a name: an object holding exactly the
// four string members name, value, description and source, and nothing else.
Json::Value Entry(const std::string& name, const std::string& value, const std::string& description,
                  const std::string& source) {
    Json::Value entry(Json::objectValue);
    entry["name"] = name;
    entry["value"] = value;
    entry["description"] = description;
    entry["source"] = source;
    return entry;
}

// A name not yet in the object gets a fresh entry. Its description and source are taken from the
// dictionary, which for "Model" gives the source "Calculated".
TEST_F(AddParameter, NewNameBecomesAnEntryOfFourStrings) {
    Json::Value parameters(Json::objectValue);
    vorn::AddParameter(parameters, "Model", "ABC");

    Json::Value expected(Json::objectValue);
    expected["Model"] = Entry("Model", "ABC", "Model number with whitespace trimmed", "Calculated");
    EXPECT_EQ(parameters, expected);
}

// A default-constructed Json::Value is null, not an object. AddParameter turns it into an object
// that holds the one new member.
TEST_F(AddParameter, NullDocumentBecomesAnObject) {
    Json::Value parameters;
    vorn::AddParameter(parameters, "Namespace 1 LBA 15 Relative Performance (RP)", "Best Performance *");
    ASSERT_TRUE(parameters.isObject());
    EXPECT_EQ(parameters.size(), 1u);
    const Json::Value& entry = parameters["Namespace 1 LBA 15 Relative Performance (RP)"];
    EXPECT_EQ(entry["value"].asString(), "Best Performance *");
    EXPECT_EQ(entry["source"].asString(), "Identify Namespace");
    EXPECT_EQ(entry["description"].asString(), PARAMETER_INFO.at("Namespace 1 LBA 15 Relative Performance (RP)").description);
}

TEST_F(AddParameter, EmptyValueIsStoredAsEmptyString) {
    Json::Value parameters(Json::objectValue);
    vorn::AddParameter(parameters, "Self-Test 3 Failing LBA", "");
    ASSERT_TRUE(parameters["Self-Test 3 Failing LBA"]["value"].isString());
    EXPECT_EQ(parameters["Self-Test 3 Failing LBA"]["value"].asString(), "");
}

// The second call rewrites value, description and source, so the hand-edited description goes back
// to the dictionary text. "compare type" is not one of the four members, so it survives the second
// call.
TEST_F(AddParameter, SameNameAgainReplacesTheFourMembersAndKeepsOthers) {
    Json::Value parameters(Json::objectValue);
    vorn::AddParameter(parameters, "Power Cycles", "1");
    parameters["Power Cycles"]["compare type"] = "ignore";
    parameters["Power Cycles"]["description"] = "changed by hand";
    vorn::AddParameter(parameters, "Power Cycles", "2");

    ASSERT_EQ(parameters.size(), 1u);
    Json::Value expected = Entry("Power Cycles", "2", PARAMETER_INFO.at("Power Cycles").description, "Log Page 2");
    expected["compare type"] = "ignore";
    EXPECT_EQ(parameters["Power Cycles"], expected);
}

TEST_F(AddParameter, NameNotInTheDictionaryIsRefusedAndNothingIsWritten) {
    // Each name is tried against an object that already holds a valid "Model" entry. This shows
    // that a refused name leaves earlier entries untouched as well as adding nothing.
    const char* refused[] = {
        "Temperature Sensor 9",             // beyond the sensors
        "Namespace 2 Size",                 // only namespace 1 has names
        "model",                            // case counts
        "Model ",                           // so do blanks
        "Power State 32 Maximum Power (MP)",
        "Power State # Maximum Power (MP)",  // template names are gone after the expansion
        "",
    };
    // Each name is copied into a std::string so that it can be joined into the expected message
    // and streamed into the failure notes.
    for (const std::string name : refused) {
        Json::Value parameters(Json::objectValue);
        vorn::AddParameter(parameters, "Model", "ABC");
        const Json::Value before = parameters;
        // A try/catch is used instead of EXPECT_THROW so that the exact message text can be
        // checked as well as the exception type.
        try {
            vorn::AddParameter(parameters, name, "1");
            ADD_FAILURE() << "accepted '" << name << "'";
        } catch (const vorn::VornError& e) {
            EXPECT_EQ(std::string(e.what()), "Parameter '" + name + "' not in parameter descriptions");
        }
        EXPECT_EQ(parameters, before) << name;
        EXPECT_FALSE(parameters.isMember(name)) << name;
    }
}

// The refusal happens before the document is touched: a null document is not even turned into an
// empty object.
TEST_F(AddParameter, RefusedNameLeavesANullDocumentNull) {
    Json::Value parameters;
    EXPECT_THROW(vorn::AddParameter(parameters, "Temperature Sensor 0", "25 C"), vorn::VornError);
    EXPECT_TRUE(parameters.isNull());
}

// The verbose line of every added parameter, on a console captured in a file.
class AddParameterLog : public AddParameter {
protected:
    // Sends the console logger's output to a temporary FILE so that Console() can read back
    // exactly what was printed. The trace sink writes into a fresh directory under /tmp, which
    // TearDown removes.
    void SetUp() override {
        char pattern[] = "/tmp/quorvex-addparameter-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        console_ = std::tmpfile();
        ASSERT_NE(console_, nullptr);
        vorn::logging::InitLoggers(std::make_shared<vorn::logging::ColorConsoleSink>(console_, false),
                                   std::make_shared<vorn::logging::TraceFileSink>((dir_ / "trace.log").string()));
    }
    // The loggers are shut down before console_ is closed, so no sink writes to the stream after
    // fclose. The null check covers a SetUp whose ASSERT returned before tmpfile succeeded.
    void TearDown() override {
        vorn::logging::ShutdownLoggers();
        if (console_ != nullptr) std::fclose(console_);
        std::filesystem::remove_all(dir_);
    }
    // Flushes, rewinds and reads the whole file. Each call therefore returns everything logged
    // since SetUp, not only the output since the last call.
    std::string Console() {
        std::fflush(console_);
        std::rewind(console_);
        std::string text;
        char buffer[256];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof(buffer), console_)) > 0) text.append(buffer, n);
        return text;
    }

    std::filesystem::path dir_;
    std::FILE* console_ = nullptr;
};

// With verbose allowed, each call logs one line. An empty value still gives the line, ending in "=
// " followed by the newline.
TEST_F(AddParameterLog, VerboseLineNamesTheParameterAndItsValue) {
    vorn::logging::SetMaxSeverity(vorn::logging::MAIN_LOGGER, plog::verbose);
    Json::Value parameters(Json::objectValue);
    vorn::AddParameter(parameters, "Model", "ABC");
    vorn::AddParameter(parameters, "Driver", "");
    EXPECT_EQ(Console(), "Adding parameter 'Model' = ABC\nAdding parameter 'Driver' = \n");
}

// The maximum severity is set to debug, which filters out verbose messages, so a successful add
// prints nothing.
TEST_F(AddParameterLog, NothingIsLoggedBelowVerbose) {
    vorn::logging::SetMaxSeverity(vorn::logging::MAIN_LOGGER, plog::debug);
    Json::Value parameters(Json::objectValue);
    vorn::AddParameter(parameters, "Model", "ABC");
    EXPECT_EQ(Console(), "");
}

// The refused name throws before any log line is written, even with verbose enabled.
TEST_F(AddParameterLog, RefusedNameLogsNothing) {
    vorn::logging::SetMaxSeverity(vorn::logging::MAIN_LOGGER, plog::verbose);
    Json::Value parameters(Json::objectValue);
    EXPECT_THROW(vorn::AddParameter(parameters, "Model ", "ABC"), vorn::VornError);
    EXPECT_EQ(Console(), "");
}

}  // namespace
