// The write call of the summary records' spools (record_spool.h), replaced
// for a test: ScopedSpoolWrite installs a function for its lifetime;
// FailingFrom(n, error) makes a write that succeeds n times and then fails
// every call with errno `error`, as a full disk does; FailingSpoolFrom(n,
// error) fails only the spool that makes write n.
//
//   vorn_test::ScopedSpoolWrite full(vorn_test::FailingFrom(2, ENOSPC));
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <memory>

#include "record_spool.h"
#include "scoped_seam.h"

namespace vorn_test {

inline vorn::SpoolWriteFunction FailingFrom(std::size_t successfulWrites, int error) {
    auto calls = std::make_shared<std::size_t>(0);
    return [=](int fd, const void* data, std::size_t size) -> ssize_t {
        if ((*calls)++ < successfulWrites) return ::write(fd, data, size);
        errno = error;
        return -1;
    };
}

// A write that fails the descriptor of the write numbered `failingWrite`
// (from 0) with errno `error`, from that write on; other spools' writes go
// through: one spool's file system fills up while the other's does not.
inline vorn::SpoolWriteFunction FailingSpoolFrom(std::size_t failingWrite, int error) {
    auto calls = std::make_shared<std::size_t>(0);
    auto failing = std::make_shared<int>(-1);
    return [=](int fd, const void* data, std::size_t size) -> ssize_t {
        if ((*calls)++ == failingWrite) *failing = fd;
        if (fd != *failing) return ::write(fd, data, size);
        errno = error;
        return -1;
    };
}

using ScopedSpoolWrite = ScopedSeam<vorn::SpoolWriteFunction, vorn::SetSpoolWriteFunction>;

}  // namespace vorn_test
