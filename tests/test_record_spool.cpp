// The spool of a long run's summary records: every record comes back exactly
// and in order, also over many pieces of the file and after starting over;
// the file has no name in the log directory; a failed write is kept and ends
// what the spool takes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "fake_host_tree.h"
#include "record_spool.h"
#include "spool_open.h"
#include "spool_write.h"
#include "vorn_definitions.h"

namespace fs = std::filesystem;

namespace {

std::string Text(const Json::Value& value) { return Json::writeString(Json::StreamWriterBuilder(), value); }

std::size_t Entries(const std::string& directory) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(directory), fs::directory_iterator()));
}

// Values of every type and edge, each kept as it is (not an admin command
// record).
std::vector<Json::Value> EveryKindOfValue() {
    Json::Value nested(Json::objectValue);
    nested[std::string("key\0with NUL", 12)] = std::string("text\0with NUL", 13);
    nested["invalid UTF-8 \xFF"] = "\xC3\x28 \xF0\x9F\x98";
    nested["list"].append(Json::Value(Json::arrayValue));
    nested["list"].append(Json::Value(Json::objectValue));
    nested["list"].append(-0.0);
    nested["deeper"]["deepest"]["value"] = Json::Value(static_cast<Json::UInt64>(1));  // an unsigned 1
    Json::Value almostARecord(Json::objectValue);
    almostARecord["timestamp"] = std::string(300, '9');  // too long for the compact form
    almostARecord["admin command"] = "Identify Controller";
    almostARecord["return code"] = 0;
    almostARecord["bytes returned"] = "N/A";
    almostARecord["time in ms"] = 0.25;
    almostARecord["allowed"] = false;
    return {Json::Value(),
            Json::Value(std::numeric_limits<Json::Int64>::min()),
            Json::Value(std::numeric_limits<Json::UInt64>::max()),
            Json::Value(static_cast<Json::UInt>(7)),
            Json::Value(0.1),
            Json::Value(1e-310),
            Json::Value(std::numeric_limits<double>::infinity()),
            Json::Value(true),
            Json::Value(false),
            Json::Value(""),
            Json::Value(Json::arrayValue),
            Json::Value(Json::objectValue),
            nested,
            almostARecord};
}

}  // namespace

TEST(RecordSpool, EveryValueComesBackExactlyInOrderAndAgainFromTheStart) {
    vorn_test::FakeHostTree directory;
    vorn::RecordSpool spool(directory.Root());
    const std::vector<Json::Value> values = EveryKindOfValue();
    for (const Json::Value& value : values) spool.Append(value);
    Json::Value list(Json::arrayValue);
    list.append(values.back());
    list.append(Json::Value(std::nan("")));
    spool.Take(list);
    EXPECT_TRUE(list.isArray());
    EXPECT_TRUE(list.empty());
    ASSERT_EQ(spool.Size(), values.size() + 2);

    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        for (std::size_t i = 0; i < values.size(); ++i) {
            SCOPED_TRACE(i);
            const Json::Value back = spool.Record(i);
            EXPECT_EQ(back, values[i]);  // types included
            EXPECT_EQ(back.type(), values[i].type());
            EXPECT_EQ(Text(back), Text(values[i]));
        }
        EXPECT_EQ(spool.Record(values.size()), values.back());
        EXPECT_TRUE(std::isnan(spool.Record(values.size() + 1).asDouble()));
        EXPECT_THROW(spool.Record(spool.Size()), std::out_of_range);
    }
    EXPECT_TRUE(spool.Flush());
    EXPECT_EQ(spool.Failure(), 0);
}

TEST(RecordSpool, RecordsAreGivenInOrderOnly) {
    vorn_test::FakeHostTree directory;
    vorn::RecordSpool spool(directory.Root());
    for (int i = 0; i < 3; ++i) spool.Append(Json::Value(i));
    EXPECT_THROW(spool.Record(1), std::logic_error);  // not started
    EXPECT_EQ(spool.Record(0), Json::Value(0));
    EXPECT_THROW(spool.Record(2), std::logic_error);  // one skipped
    EXPECT_EQ(spool.Record(1), Json::Value(1));
    EXPECT_EQ(spool.Record(0), Json::Value(0));  // from the start again
}

// Far more than one buffer and one read piece: records and texts cross every
// boundary of the pieces.
TEST(RecordSpool, ManyRecordsOverManyPiecesOfTheFile) {
    vorn_test::FakeHostTree directory;
    vorn::RecordSpool spool(directory.Root());
    const auto value = [](int i) {
        Json::Value record(Json::objectValue);
        record["n"] = i;
        record["text"] = std::string(static_cast<std::size_t>(i % 700), static_cast<char>('a' + i % 26));
        return record;
    };
    constexpr int COUNT = 3000;
    for (int i = 0; i < COUNT; ++i) {
        spool.Append(value(i));
        if (i % 1000 == 0) {
            EXPECT_TRUE(spool.Flush());
        }
    }
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < COUNT; ++i) {
            ASSERT_EQ(spool.Record(static_cast<std::size_t>(i)), value(i)) << i;
        }
    }
}

// The spool's file never has a name in the log directory, opened either way.
TEST(RecordSpool, FileHasNoNameInTheDirectory) {
    vorn_test::FakeHostTree directory;
    for (const bool tmpFile : {true, false}) {
        SCOPED_TRACE(tmpFile);
        const int fd = vorn::OpenNamelessFile(directory.Root(), tmpFile);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        EXPECT_EQ(::write(fd, "abc", 3), 3);
        char back[3] = {};
        EXPECT_EQ(::pread(fd, back, 3, 0), 3);
        EXPECT_EQ(std::string(back, 3), "abc");
        EXPECT_EQ(Entries(directory.Root()), 0u);
        ::close(fd);
    }
    vorn::RecordSpool spool(directory.Root());
    spool.Append(Json::Value("record"));
    EXPECT_TRUE(spool.Flush());
    EXPECT_EQ(Entries(directory.Root()), 0u);
}

// A spool that cannot be opened or written keeps the first failure, takes
// nothing more and cannot be read back.
TEST(RecordSpool, FailureIsKeptAndEndsWhatTheSpoolTakes) {
    vorn_test::FakeHostTree directory;
    {
        vorn::RecordSpool spool(directory.Root() + "/missing");
        EXPECT_EQ(spool.Failure(), ENOENT);
        Json::Value list(Json::arrayValue);
        list.append(1);
        spool.Take(list);
        EXPECT_TRUE(list.empty());
        EXPECT_EQ(spool.Size(), 0u);
        EXPECT_FALSE(spool.Flush());
    }
    vorn_test::ScopedSpoolWrite full(vorn_test::FailingFrom(1, ENOSPC));
    vorn::RecordSpool spool(directory.Root());
    spool.Append(Json::Value(1));
    EXPECT_TRUE(spool.Flush());
    spool.Append(Json::Value(2));
    EXPECT_FALSE(spool.Flush());
    EXPECT_EQ(spool.Failure(), ENOSPC);
    spool.Append(Json::Value(3));  // dropped
    EXPECT_EQ(spool.Size(), 2u);
    EXPECT_FALSE(spool.Flush());
    EXPECT_EQ(spool.Failure(), ENOSPC);
    EXPECT_THROW(spool.Record(0), vorn::VornError);
}

// Where the file system refuses O_TMPFILE (EOPNOTSUPP, EISDIR, EINVAL) the
// spool makes a file and unlinks it at once: it works the same and leaves
// nothing in the directory. Any other refusal is the spool's failure.
TEST(RecordSpool, SecondWayWhereTheFileSystemRefusesTmpFiles) {
    const struct {
        int refusal;
        int failure;
    } cases[] = {{EOPNOTSUPP, 0}, {EISDIR, 0}, {EINVAL, 0}, {EACCES, EACCES}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::strerror(c.refusal));
        vorn_test::FakeHostTree directory;
        vorn_test::SpoolOpenFaults faults;
        faults.FailTmpFile(c.refusal);
        vorn_test::ScopedSpoolOpen seam(faults.Calls());
        vorn::RecordSpool spool(directory.Root());
        EXPECT_EQ(faults.TmpFileOpens(), 1);
        EXPECT_EQ(faults.MadeFiles().size(), c.failure == 0 ? 1u : 0u);
        EXPECT_EQ(spool.Failure(), c.failure);
        spool.Append(Json::Value("first"));
        spool.Append(Json::Value(2));
        EXPECT_EQ(spool.Flush(), c.failure == 0);
        EXPECT_EQ(Entries(directory.Root()), 0u);
        if (c.failure == 0) {
            EXPECT_EQ(spool.Record(0), Json::Value("first"));
            EXPECT_EQ(spool.Record(1), Json::Value(2));
        } else {
            EXPECT_EQ(spool.Size(), 0u);
            EXPECT_THROW(spool.Record(0), vorn::VornError);
        }
    }
}

// The second way failing: mkostemp makes no file, or the file made cannot be
// unlinked. That file is closed and the unlink's errno is the spool's failure,
// also when closing fails as well; nothing is left in the directory.
TEST(RecordSpool, SecondWayFailureIsTheSpoolsFailure) {
    const struct {
        const char* name;
        int mkostemp, unlink, close;
        int failure;
        bool fileGivenUp;  // made, then closed
    } cases[] = {
        {"mkostemp fails", EMFILE, 0, 0, EMFILE, false},
        {"unlink fails", 0, EPERM, 0, EPERM, true},
        {"unlink and close fail", 0, EROFS, EIO, EROFS, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vorn_test::FakeHostTree directory;
        vorn_test::SpoolOpenFaults faults;
        faults.FailTmpFile(EOPNOTSUPP).FailMkostemp(c.mkostemp).FailUnlink(c.unlink).FailClose(c.close);
        vorn_test::ScopedSpoolOpen seam(faults.Calls());
        vorn::RecordSpool spool(directory.Root());
        EXPECT_EQ(spool.Failure(), c.failure);
        EXPECT_EQ(faults.MadeFiles().size(), c.fileGivenUp ? 1u : 0u);
        EXPECT_EQ(faults.Closed(), faults.MadeFiles());
        spool.Append(Json::Value(1));
        EXPECT_FALSE(spool.Flush());
        EXPECT_EQ(spool.Failure(), c.failure);
        EXPECT_EQ(Entries(directory.Root()), 0u);
    }
}
