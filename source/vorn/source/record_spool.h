// The records of a long run's summary lists ("command times", "read
// details"/"sample") wait in a spool file until the summary is written, so
// that memory stays flat however long the run. A run at 1 Hz makes tens of
// admin command records a second for days; held as document objects they
// would take gigabytes.
//
// The spool is a file in the log directory that has no name: opened with
// O_TMPFILE, or made and unlinked at once where the file system refuses that,
// so nothing of it is left behind on any exit. Records are appended in a
// compact binary form and given back, one at a time and in order, exactly as
// they were taken: an admin command record as LINUX_ADMIN_COMMAND makes it
// takes about 40 bytes (its name stands once in a table in memory), anything
// else is kept as an exact encoding of its value (types, numbers bit for bit,
// text byte for byte; comments are not kept).
//
// A failed write (a full disk) is remembered, with its errno value, and every
// later record is dropped: the owner asks Failure() after each sample or poll
// and ends the run there.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include <json/json.h>

namespace vorn {

// The write call of every spool. It defaults to the system's write; the test
// suite installs one that fails. Like write it returns -1 with errno set on
// failure. Returns the function it replaces; an empty function restores the
// system's write.
using SpoolWriteFunction = std::function<ssize_t(int fd, const void* data, std::size_t size)>;
SpoolWriteFunction SetSpoolWriteFunction(SpoolWriteFunction function);

// The system calls with which a spool opens its nameless file: open (of the
// directory, with O_TMPFILE), mkostemp and unlink (the second way), and close
// (of the file made when it cannot be unlinked). They default to the system's;
// the test suite installs ones that fail. Like the system's, each returns -1
// with errno set on failure. Returns the calls it replaces; an empty member
// restores the system's call.
struct SpoolOpenCalls {
    std::function<int(const char* path, int flags, mode_t mode)> open;
    std::function<int(char* pattern, int flags)> mkostemp;
    std::function<int(const char* path)> unlink;
    std::function<int(int fd)> close;
};
SpoolOpenCalls SetSpoolOpenCalls(SpoolOpenCalls calls);

// Opens a nameless file for reading and writing in directory: O_TMPFILE when
// allowTmpFile and the file system has it, else a new file unlinked at once.
// Returns the descriptor, or -1 with errno set.
int OpenNamelessFile(const std::string& directory, bool allowTmpFile = true);

class RecordSpool {
public:
    // Opens the spool in directory. A spool that cannot be opened holds the
    // failure from the start (Failure()).
    explicit RecordSpool(const std::string& directory);
    ~RecordSpool();
    RecordSpool(const RecordSpool&) = delete;
    RecordSpool& operator=(const RecordSpool&) = delete;

    // Moves every element of list (an array) to the end of the spool and
    // leaves list an empty array.
    void Take(Json::Value& list);
    // Appends one record.
    void Append(const Json::Value& record);
    // Writes what is buffered; false when the spool has failed.
    bool Flush();
    // The errno value of the first failure; 0 while none.
    int Failure() const { return failure_; }
    std::size_t Size() const { return size_; }

    // Record `index`, read back from the file. The records are read in order:
    // index is 0 (the first, also to start over) or one after the last one
    // given; any other index throws std::logic_error. A spool that cannot be
    // read back throws VornError.
    Json::Value Record(std::size_t index);

private:
    void Encode(const Json::Value& record);
    bool EncodeCommandRecord(const Json::Value& record);
    uint32_t NameIndex(const std::string& name);
    void Fail(int error);
    void FlushIfFull();

    // Reading back.
    void Rewind();
    void ReadBytes(void* data, std::size_t size);
    std::size_t ReadLength(std::size_t smallestItem);
    Json::Value DecodeValue(unsigned int depth);
    Json::Value DecodeCommandRecord();

    int fd_ = -1;
    int failure_ = 0;
    std::size_t size_ = 0;
    std::string out_;  // encoded records not yet written
    uint64_t fileSize_ = 0;
    std::vector<std::string> names_;  // the admin command names, each once
    std::unordered_map<std::string, uint32_t> nameIndexes_;

    std::vector<char> in_;  // a piece of the file read back
    std::size_t inAt_ = 0;  // the next byte of in_
    uint64_t readAt_ = 0;   // the file offset after in_
    std::size_t next_ = 0;  // the index of the next record read back
};

}  // namespace vorn
