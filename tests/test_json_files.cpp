// JSON files (written whole or not at all) and the hex dump.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "json_writer.h"
#include "vorn.h"

using namespace vorn;
namespace fs = std::filesystem;

namespace {

// Each test gets its own fresh directory under /tmp, removed again in TearDown.
class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array, not a
        // string literal.
        char pattern[] = "/tmp/quorvex-json-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    // Reads in binary mode, so byte-for-byte comparisons see exactly what was written.
    static std::string Contents(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // Counts only the directory's top-level entries. A leftover temporary file beside the target
    // would raise the count.
    size_t EntryCount() const {
        size_t count = 0;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            (void)entry;
            ++count;
        }
        return count;
    }

    fs::path dir_;
};

}  // namespace

// The default writer indents with tabs and writes " : " between name and value. Keys are sorted by
// byte value, so "B" (0x42) comes before "a" (0x61). An array or object value opens on its own
// line after the name.
TEST_F(TempDir, WrittenDocumentHasTheDefaultWriterLayout) {
    Json::Value doc;
    doc["b"]["value"] = "1,234";
    doc["a"] = Json::Value(Json::arrayValue);
    doc["a"].append("x");
    doc["a"].append(2);
    doc["B"] = true;
    const std::string path = Path("doc.json");
    WriteJsonFile(path, doc);
    EXPECT_EQ(Contents(path),
              "{\n\t\"B\" : true,\n\t\"a\" : \n\t[\n\t\t\"x\",\n\t\t2\n\t],\n\t\"b\" : \n\t{\n\t\t\"value\" : \"1,234\"\n\t}\n}");
    // The written file must at least be readable by its owner.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::owner_read, fs::perms::owner_read);

    Json::Value back;
    ReadJsonFile(path, back);
    EXPECT_EQ(back, doc);
    // Only doc.json remains; the temporary file the document was streamed into is gone.
    EXPECT_EQ(EntryCount(), 1u);  // no temporary file left behind
}

TEST_F(TempDir, UnicodeTextRoundTrips) {
    Json::Value doc;
    doc["d"] = "Log \xE2\x80\x98quoted\xE2\x80\x99 text {}";
    const std::string path = Path("u.json");
    WriteJsonFile(path, doc);
    Json::Value back;
    ReadJsonFile(path, back);
    // Compared as strings after reading back, so however the writer escapes the UTF-8 quotes, only
    // the round trip counts.
    EXPECT_EQ(back["d"].asString(), doc["d"].asString());
}

TEST_F(TempDir, ReplacingAnExistingFile) {
    const std::string path = Path("doc.json");
    WriteJsonFile(path, Json::Value("first, a longer document than the second"));
    WriteJsonFile(path, Json::Value("second"));
    // No tail of the longer first document survives behind the second one.
    EXPECT_EQ(Contents(path), "\"second\"");
}

// A path that cannot take the file: in a missing directory, or where a
// directory stands (the document streamed beside it cannot be renamed over
// it). Nothing is left behind and what stands there stays.
TEST_F(TempDir, PathThatCannotTakeTheFileThrows) {
    // Gives the directory "taken" an entry, so a rename over it cannot succeed.
    fs::create_directories(Path("taken/inside"));
    fs::create_directory(Path("empty"));
    for (const char* name : {"missing/doc.json", "empty", "taken"}) {
        SCOPED_TRACE(name);
        const std::string path = Path(name);
        try {
            WriteJsonFile(path, Json::Value(1));
            ADD_FAILURE() << "no exception";
        } catch (const VornError& e) {
            // The message names the requested path in all three cases.
            EXPECT_EQ(std::string(e.what()), "Could not open file to write JSON data to '" + path + "'");
        }
        // The two entries are the directories "taken" and "empty"; nothing else was created.
        EXPECT_EQ(EntryCount(), 2u);
        EXPECT_TRUE(fs::is_empty(Path("empty")));
        EXPECT_TRUE(fs::is_directory(Path("taken/inside")));
    }
}

TEST_F(TempDir, FailedWriteKeepsThePreviousDocument) {
    const std::string path = Path("doc.json");
    WriteJsonFile(path, Json::Value("old"));
    // Writes past the file size limit fail (EFBIG) as on a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Only the soft limit is lowered, so the saved limits can be put back afterwards.
    rlimit small = old;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // A 4096-character string cannot fit under the 64-byte limit.
    Json::Value big(std::string(4096, 'x'));
    bool threw = false;
    try {
        WriteJsonFile(path, big);
    } catch (const VornError& e) {
        threw = true;
        EXPECT_EQ(std::string(e.what()), "Failed to write JSON data to file '" + path + "'");
    }
    // Restored before the checks, so later writes in this process are not limited.
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_TRUE(threw);
    // The earlier document is still intact, and no temporary file is left.
    EXPECT_EQ(Contents(path), "\"old\"");
    EXPECT_EQ(EntryCount(), 1u);
}

// A document of many write chunks: the streamed bytes are the default
// writer's, and a write that fails after some chunks reached the disk still
// leaves the previous document alone.
TEST_F(TempDir, LargeDocumentStreamsTheDefaultWriterBytesWholeOrNotAtAll) {
    Json::Value big(Json::objectValue);
    Json::Value& records = big["command times"] = Json::Value(Json::arrayValue);
    for (int i = 0; i < 4000; ++i) {
        Json::Value record;
        record["admin command"] = "Get Log Page 0x02";
        record["return code"] = i;
        record["timestamp"] = "2024-03-01 14:05:09.123";
        records.append(record);
    }
    // The expected bytes are the library writer's output with default settings.
    const std::string expected = Json::writeString(Json::StreamWriterBuilder(), big);
    // The document is larger than three 64 KiB blocks, so it is written out over several writes.
    ASSERT_GT(expected.size(), 3u * 64 * 1024);
    const std::string path = Path("summary.json");
    WriteJsonFile(path, big);
    EXPECT_EQ(Contents(path), expected);

    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit limited = old;
    // Just over two 64 KiB blocks, so the second write attempt fails partway, after some bytes
    // have already reached the disk.
    limited.rlim_cur = 2 * 64 * 1024 + 10;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    // Makes the second document differ from the first, so any partial replacement would show.
    big["command times"].append("one more");
    EXPECT_THROW(WriteJsonFile(path, big), VornError);
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(Contents(path), expected);
    EXPECT_EQ(EntryCount(), 1u);
}

// A list kept outside the document is written as if it were in it: whatever
// members surround it, whatever its elements hold, and never in place of a
// same-named member deeper down or of a string that spells the member's line.
TEST_F(TempDir, StreamedListGivesTheBytesOfTheWholeDocument) {
    Json::Value element(Json::objectValue);
    element["text"] = "quote \" backslash \\ newline \n tab \t and \xC3\xA9";
    element["nested"]["list"].append(1.5);
    element["nested"]["list"].append(Json::Value(Json::objectValue));
    element["nested"]["empty"] = Json::Value(Json::arrayValue);
    const std::vector<Json::Value> elements = {element, Json::Value("a string"), Json::Value(7),
                                               Json::Value(Json::arrayValue), element};
    // A case gives the name of the top-level member holding the streamed list, and how many
    // elements the list has.
    struct Case {
        const char* name;
        const char* member;
        std::size_t count;
    };
    // "A" sorts before "_cmd" and "zz" after every other member, so the list lands first and last.
    // The third name needs escaping.
    const Case cases[] = {
        {"none", "command times", 0},           {"one", "command times", 1},
        {"several", "command times", 5},        {"first member", "A", 3},
        {"last member", "zz", 3},               {"name to escape", "say \"hi\"\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json::Value document(Json::objectValue);
        document["_cmd"]["begin time"] = "2024-03-01 14:05:09.123";
        // A text that spells the list member's own line. The list must not be placed there
        // instead.
        document["_settings"]["text"] = std::string("\n\t\"") + c.member + "\" : []";
        // An empty list of the same name one level down. It must stay empty.
        document["_settings"][c.member] = Json::Value(Json::arrayValue);  // deeper down: kept
        document["read details"]["sample"].append(element);
        // whole is copied before the member is added, then gets the real elements. document keeps
        // only the empty list.
        Json::Value whole = document;
        document[c.member] = Json::Value(Json::arrayValue);
        whole[c.member] = Json::Value(Json::arrayValue);
        for (std::size_t i = 0; i < c.count; ++i) whole[c.member].append(elements[i]);

        const std::string path = Path("summary.json");
        // StreamedList takes the list's path, its element count, and a function returning element
        // i. The elements vector outlives the call.
        WriteJsonFile(path, document, {{c.member}, c.count, [&](std::size_t i) { return elements.at(i); }});
        EXPECT_EQ(Contents(path), Json::writeString(Json::StreamWriterBuilder(), whole));
    }
}

TEST_F(TempDir, StreamedListNeedsItsEmptyListInTheDocument) {
    const std::string path = Path("summary.json");
    const StreamedList list{{"command times"}, 1, [](std::size_t) { return Json::Value(1); }};
    Json::Value document(Json::objectValue);
    EXPECT_THROW(WriteJsonFile(path, document, list), VornError);  // absent
    document["command times"].append(2);
    EXPECT_THROW(WriteJsonFile(path, document, list), VornError);  // not empty
    EXPECT_THROW(WriteJsonFile(path, Json::Value(Json::arrayValue), list), VornError);
    EXPECT_EQ(EntryCount(), 0u);
}

TEST_F(TempDir, ReadFailures) {
    const std::string missing = Path("none.json");
    try {
        Json::Value v;
        ReadJsonFile(missing, v);
        FAIL();
    } catch (const VornError& e) {
        EXPECT_EQ(std::string(e.what()), "Could not open file to read JSON data '" + missing + "'");
    }
    const std::string broken = Path("broken.json");
    std::ofstream(broken) << "{";
    try {
        Json::Value v;
        ReadJsonFile(broken, v);
        FAIL();
    } catch (const VornError& e) {
        EXPECT_EQ(std::string(e.what()), "Failed parsing JSON data from file '" + broken + "'");
    }
}

TEST(JsonText, CommentsAndTrailingCommasAreAccepted) {
    Json::Value v;
    // Comments are accepted, and so are trailing commas: [1, 2,] yields two elements, not three.
    ConvertStringToJson("{ // a comment\n \"a\" : [1, 2,], }", v);
    EXPECT_EQ(v["a"].size(), 2u);
    EXPECT_THROW(ConvertStringToJson("{", v), VornError);
}

namespace {

// Writes into a memory buffer, checks the result code, and returns whatever text was produced.
std::string FastText(const Json::Value& value, JsonWriteResult expected = JsonWriteResult::Written) {
    std::stringbuf text;
    EXPECT_EQ(WriteJsonText(text, value), expected);
    return text.str();
}

// The reference output: the library's writer with default settings.
std::string LibraryText(const Json::Value& value) { return Json::writeString(Json::StreamWriterBuilder(), value); }

}  // namespace

// The fast writer against the library's: every kind of value, text with every
// kind of byte (escapes, UTF-8 of each length, broken and over-long
// sequences, surrogates), the reals' corner cases and the integers' limits.
TEST(JsonText, FastWriterGivesTheLibraryWritersBytes) {
    const std::string texts[] = {
        "",
        "plain ASCII / slash",
        std::string("\0\x01\x1f\x7f \" \\ \b\f\n\r\t", 14),
        "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",           // 2, 3 and 4 bytes
        "\xC0\x80 \xE0\x80\x80 \xF0\x80\x80\x80",           // over-long
        "\xED\xA0\x80 \xF8\x88\x80\x80\x80 \x80 \xBF",     // surrogate, 5 bytes, stray continuations
        "cut short \xC3", "cut \xE2\x82", "cut \xF0\x9F\x98",
    };
    const double reals[] = {0.0, -0.0, 1.0, -3.0, 0.1, 1.5, 1e20, 1e21, 1.7976931348623157e308, 5e-324,
                            123456789012345678.0, std::nan(""), HUGE_VAL, -HUGE_VAL};
    Json::Value document(Json::objectValue);
    for (const std::string& text : texts) {
        document["texts"].append(text);
        // Each text is also used as a member name, so name escaping is compared as well.
        document["names"][text] = text;
    }
    for (const double real : reals) document["reals"].append(real);
    for (const Json::Value& integer : {Json::Value(Json::Value::minLargestInt), Json::Value(Json::Value::maxLargestInt),
                                      Json::Value(Json::Value::maxLargestUInt), Json::Value(0), Json::Value(-1)}) {
        document["integers"].append(integer);
    }
    document["empties"].append(Json::Value(Json::arrayValue));
    document["empties"].append(Json::Value(Json::objectValue));
    document["empties"].append(Json::Value());
    // append returns a reference to the new element, so the chained call changes that element in
    // place.
    document["nested"]["list"].append(Json::Value(Json::arrayValue)).append(true);
    document["nested"]["list"].append(Json::Value(Json::objectValue))["a"]["b"] = false;
    // A StaticString value must come out like any other string.
    document["static"] = Json::StaticString("static text");

    // Each kind of value is also tried as the whole document on its own.
    for (const Json::Value& value : {document, Json::Value(), Json::Value(7), Json::Value("x"),
                                     Json::Value(Json::arrayValue), Json::Value(Json::objectValue)}) {
        EXPECT_EQ(FastText(value), LibraryText(value));
    }
}

// Comments are the library writer's alone: the fast writer refuses a
// document with any, and the file still gets the library's bytes.
TEST_F(TempDir, DocumentWithCommentsIsWrittenByTheLibraryWriter) {
    Json::Value settings;
    // Parsing keeps the comments on the values, which HasComments then finds.
    ConvertStringToJson("{ \"a\" : 1, // after a\n \"b\" : [ /* before */ 2 ] }", settings);
    Json::Value document(Json::objectValue);
    document["_settings"] = settings;
    document["command times"] = Json::Value(Json::arrayValue);
    ASSERT_TRUE(HasComments(document));
    // The fast writer refuses with HasComments instead of producing text.
    FastText(document, JsonWriteResult::HasComments);

    const std::string path = Path("summary.json");
    WriteJsonFile(path, document);
    EXPECT_EQ(Contents(path), LibraryText(document));

    Json::Value whole = document;
    whole["command times"].append(Json::Value("first"));
    whole["command times"].append(settings);
    const std::vector<Json::Value> elements = {Json::Value("first"), settings};
    WriteJsonFile(path, document, {{"command times"}, 2, [&](std::size_t i) { return elements.at(i); }});
    EXPECT_EQ(Contents(path), LibraryText(whole));
    // Now only the second streamed element, the settings copy, carries comments. The writer must
    // notice them in the elements too.
    document.removeMember("_settings");  // only an element carries comments now
    whole.removeMember("_settings");
    WriteJsonFile(path, document, {{"command times"}, 2, [&](std::size_t i) { return elements.at(i); }});
    EXPECT_EQ(Contents(path), LibraryText(whole));
    EXPECT_EQ(EntryCount(), 1u);
}

// Several lists, nested ones among them, with and without comments in the
// document (which the library's writer then writes): the bytes of the whole
// document, a list without elements left as it stands, and never in place of
// a same-named member elsewhere or of a text that spells a list's place.
TEST_F(TempDir, NestedAndSeveralStreamedListsGiveTheBytesOfTheWholeDocument) {
    Json::Value settings;
    ConvertStringToJson("{ \"a\" : 1, // after a\n \"sample\" : [ /* before */ 2 ] }", settings);
    Json::Value element(Json::objectValue);
    element["text"] = "quote \" and \xC3\xA9";
    element["nested"]["list"].append(1.5);
    const std::vector<Json::Value> elements = {element, Json::Value("a string"), Json::Value(7), element};
    const std::vector<std::string> sample = {"read details", "sample"};
    const std::vector<std::string> deep = {"read details", "more", "deepest"};
    const std::vector<std::string> times = {"command times"};
    struct Case {
        const char* name;
        std::vector<std::pair<std::vector<std::string>, std::size_t>> lists;  // path, element count
    };
    const Case cases[] = {
        {"nested", {{sample, 3}}},
        {"two", {{times, 2}, {sample, 4}}},
        {"three, one empty", {{sample, 1}, {times, 0}, {deep, 4}}},
    };
    for (const bool comments : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (comments ? ", comments" : ""));
            Json::Value document(Json::objectValue);
            document["_cmd"]["begin time"] = "2024-03-01 14:05:09.123";
            // Without comments, _settings holds a text that spells a list's place.
            document["_settings"] = comments ? settings : Json::Value("\"quorvex-streamed-list-0\" : []");
            document["read details"]["begin time"] = "2024-03-01 14:05:09.456";
            // A list named like the "sample" path's last name, but at a different path. It must
            // stay empty.
            document["read details"]["more"]["sample"] = Json::Value(Json::arrayValue);  // same name elsewhere
            document["read details"]["zz"] = 0;
            std::vector<StreamedList> lists;
            Json::Value whole = document;
            for (const auto& [path, count] : c.lists) {
                // Walks the path with operator[], which creates any missing member along the way,
                // in both documents.
                Json::Value* inDocument = &document;
                Json::Value* inWhole = &whole;
                for (const std::string& name : path) {
                    inDocument = &(*inDocument)[name];
                    inWhole = &(*inWhole)[name];
                }
                *inDocument = Json::Value(Json::arrayValue);
                *inWhole = Json::Value(Json::arrayValue);
                for (std::size_t i = 0; i < count; ++i) inWhole->append(elements[i]);
                // Captures elements by reference; it stays alive until WriteJsonFile has returned.
                lists.push_back({path, count, [&elements](std::size_t i) { return elements.at(i); }});
            }
            // Confirms the case really does, or does not, carry comments.
            ASSERT_EQ(HasComments(document), comments);
            const std::string path = Path("summary.json");
            WriteJsonFile(path, document, lists);
            EXPECT_EQ(Contents(path), LibraryText(whole));
        }
    }
    EXPECT_EQ(EntryCount(), 1u);
}

// A comment in each position the library knows, on the root and on members of
// every kind, a streamed list's elements among them: the file holds the
// library writer's bytes of the whole document with the list put in.
TEST_F(TempDir, CommentInEveryPositionGivesTheLibraryWritersBytes) {
    using Place = std::function<Json::Value&(Json::Value& document, std::vector<Json::Value>& elements)>;
    // Each place returns the value, in the document or among the streamed elements, that gets the
    // comment.
    const std::pair<const char*, Place> places[] = {
        {"root", [](Json::Value& document, std::vector<Json::Value>&) -> Json::Value& { return document; }},
        {"object member", [](Json::Value& document, std::vector<Json::Value>&) -> Json::Value& { return document["_cmd"]; }},
        {"array element", [](Json::Value& document, std::vector<Json::Value>&) -> Json::Value& { return document["list"][1]; }},
        {"nested member",
         [](Json::Value& document, std::vector<Json::Value>&) -> Json::Value& { return document["read details"]["begin time"]; }},
        {"member of a streamed list's element",
         [](Json::Value&, std::vector<Json::Value>& elements) -> Json::Value& { return elements[0]["text"]; }},
        {"a streamed list's first element",
         [](Json::Value&, std::vector<Json::Value>& elements) -> Json::Value& { return elements[0]; }},
        {"a streamed list's middle element",
         [](Json::Value&, std::vector<Json::Value>& elements) -> Json::Value& { return elements[1]; }},
        {"a streamed list's last element",
         [](Json::Value&, std::vector<Json::Value>& elements) -> Json::Value& { return elements[2]; }},
        {"the streamed list's own member",
         [](Json::Value& document, std::vector<Json::Value>&) -> Json::Value& { return document["read details"]["sample"]; }},
    };
    const std::pair<Json::CommentPlacement, const char*> positions[] = {
        {Json::commentBefore, "// before"},
        {Json::commentAfterOnSameLine, "// on the same line"},
        {Json::commentAfter, "// after"},
        // The library indents only the lines of a comment that begin with '/'.
        {Json::commentBefore, "/* before,\n   over two lines */"},
        {Json::commentAfter, "/* after,\n// over two lines */"},
    };
    for (const auto& [name, place] : places) {
        for (const auto& [placement, comment] : positions) {
            SCOPED_TRACE(std::string(name) + ": " + comment);
            Json::Value document(Json::objectValue);
            document["_cmd"]["begin time"] = "2024-03-01 14:05:09.123";
            document["_cmd"]["result"] = "PASS";
            document["list"].append("first");
            document["list"].append(2);
            document["list"].append(true);
            document["read details"]["begin time"] = "2024-03-01 14:05:09.456";
            document["read details"]["sample"] = Json::Value(Json::arrayValue);
            document["zz"] = 0;
            std::vector<Json::Value> elements(3, Json::Value(Json::objectValue));
            for (std::size_t i = 0; i < elements.size(); ++i) {
                elements[i]["text"] = "element " + std::to_string(i);
                elements[i]["n"] = static_cast<Json::UInt>(i);
            }
            // Attaches the comment before whole is copied, so the copy and the elements appended
            // to it carry the comment too.
            place(document, elements).setComment(std::string(comment), placement);
            Json::Value whole = document;
            for (const Json::Value& element : elements) whole["read details"]["sample"].append(element);

            const std::string path = Path("summary.json");
            WriteJsonFile(path, document,
                          {{"read details", "sample"}, elements.size(), [&](std::size_t i) { return elements.at(i); }});
            EXPECT_EQ(Contents(path), LibraryText(whole));
        }
    }
    EXPECT_EQ(EntryCount(), 1u);
}

// Each case is invalid: a missing member, a member that is not a list, a path through a non-list,
// a path through an array index, an empty path, and the same list named twice.
TEST_F(TempDir, StreamedListsNeedTheirEmptyListsEachInItsOwnPlace) {
    Json::Value document(Json::objectValue);
    document["read details"]["sample"] = Json::Value(Json::arrayValue);
    document["read details"]["count"] = 1;
    document["list"].append(Json::Value(Json::objectValue));
    const auto list = [](std::vector<std::string> path) {
        return StreamedList{std::move(path), 1, [](std::size_t) { return Json::Value(1); }};
    };
    const std::string path = Path("summary.json");
    for (const std::vector<StreamedList>& lists : {
             std::vector<StreamedList>{list({"read details", "absent"})},
             std::vector<StreamedList>{list({"read details", "count"})},
             std::vector<StreamedList>{list({"read details", "count", "below"})},
             std::vector<StreamedList>{list({"list", "0"})},
             std::vector<StreamedList>{list({})},
             std::vector<StreamedList>{list({"read details", "sample"}), list({"read details", "sample"})},
         }) {
        EXPECT_THROW(WriteJsonFile(path, document, lists), VornError);
    }
    // No file, temporary or final, was created by any failing call.
    EXPECT_EQ(EntryCount(), 0u);
}

TEST(HexDump, LineLayout) {
    Json::Value out(1);
    // A null pointer with zero length gives an empty array, replacing the 1 that out held before.
    FormatHexData(static_cast<const unsigned char*>(nullptr), 0, out);
    EXPECT_TRUE(out.isArray());
    EXPECT_EQ(out.size(), 0u);

    const unsigned char three[] = {0x41, 0x00, 0x7F};
    // Offset, then two groups of eight hex bytes, with ".." for bytes past the end. After that
    // come the characters: printable ones as they are, everything else as '.'. Here 0x41 shows as
    // A, while 0x00 and 0x7F show as '.'.
    FormatHexData(three, 3, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].asString(),
              "0x0000  |  41 00 7F .. .. .. .. ..  |  .. .. .. .. .. .. .. ..        A . . . . . . .  |  . . . . . . . .");

    unsigned char bytes[17];
    // Bytes 0x20, 0x27, 0x2E and so on. Byte 16 is 0x20 + 16 × 7 = 0x90, which starts the second
    // line at offset 0x0010.
    for (int i = 0; i < 17; ++i) bytes[i] = static_cast<unsigned char>(0x20 + i * 7);
    // Replaces byte 15 with 0x80, so two bytes above 0x7E (0x82 and 0x80) both show as '.'.
    bytes[15] = 0x80;
    FormatHexData(bytes, 17, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].asString(),
              "0x0000  |  20 27 2E 35 3C 43 4A 51  |  58 5F 66 6D 74 7B 82 80          ' . 5 < C J Q  |  X _ f m t { . .");
    EXPECT_EQ(out[1].asString(),
              "0x0010  |  90 .. .. .. .. .. .. ..  |  .. .. .. .. .. .. .. ..        . . . . . . . .  |  . . . . . . . .");
    // Every line is padded to the same 105 characters, even when it is only partly filled.
    for (const auto& line : out) EXPECT_EQ(line.asString().size(), 105u);
}

TEST(HexDump, OffsetColumnShowsLow16Bits) {
    // 0x10010 bytes at 16 per line make 0x1001 lines.
    std::vector<unsigned char> big(0x10010, 0);
    Json::Value out;
    FormatHexData(big.data(), static_cast<uint32_t>(big.size()), out);
    ASSERT_EQ(out.size(), 0x1001u);
    EXPECT_EQ(out[0x1000].asString().substr(0, 6), "0x0000");
    EXPECT_EQ(out[0xFFF].asString().substr(0, 6), "0xFFF0");
}
