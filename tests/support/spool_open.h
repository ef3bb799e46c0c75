// The calls with which the summary records' spools open their nameless file
// (record_spool.h), replaced for a test. ScopedSpoolOpen installs calls for its
// lifetime; SpoolOpenFaults makes calls that go to the system's, except those
// told to fail with an errno value, and notes what they did:
//
//   vorn_test::SpoolOpenFaults faults;
//   faults.FailTmpFile(EOPNOTSUPP).FailUnlink(EROFS);
//   vorn_test::ScopedSpoolOpen seam(faults.Calls());
//   vorn::RecordSpool spool(directory);        // Failure() == EROFS
//   faults.MadeFiles(), faults.Closed()        // the file made, and closed
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "record_spool.h"
#include "scoped_seam.h"

namespace vorn_test {

class SpoolOpenFaults {
public:
    // open(O_TMPFILE) fails with `error` without opening anything, as on a
    // file system that refuses it (EOPNOTSUPP, EISDIR, EINVAL) or a directory
    // that cannot be used (EACCES, ENOENT, ...).
    SpoolOpenFaults& FailTmpFile(int error) { return Set(&State::tmpFile, error); }
    // mkostemp fails with `error` without making a file.
    SpoolOpenFaults& FailMkostemp(int error) { return Set(&State::mkostemp, error); }
    // unlink removes the file all the same, then fails with `error`: the test
    // sees that nothing is left and that the descriptor is given up.
    SpoolOpenFaults& FailUnlink(int error) { return Set(&State::unlink, error); }
    // close closes the descriptor all the same (as Linux does), then fails
    // with `error`.
    SpoolOpenFaults& FailClose(int error) { return Set(&State::close, error); }

    vorn::SpoolOpenCalls Calls() const {
        const std::shared_ptr<State> state = state_;
        vorn::SpoolOpenCalls calls;
        calls.open = [state](const char* path, int flags, mode_t mode) {
            ++state->tmpFileOpens;
            return Fail(state->tmpFile) ? -1 : ::open(path, flags, mode);
        };
        calls.mkostemp = [state](char* pattern, int flags) {
            if (Fail(state->mkostemp)) return -1;
            const int fd = ::mkostemp(pattern, flags);
            if (fd >= 0) state->madeFiles.push_back(fd);
            return fd;
        };
        calls.unlink = [state](const char* path) {
            const int result = ::unlink(path);
            return Fail(state->unlink) ? -1 : result;
        };
        calls.close = [state](int fd) {
            state->closed.push_back(fd);
            const int result = ::close(fd);
            return Fail(state->close) ? -1 : result;
        };
        return calls;
    }

    // The open(O_TMPFILE) calls made.
    int TmpFileOpens() const { return state_->tmpFileOpens; }
    // The descriptors of the files mkostemp made (the second way), and those
    // the spool closed on giving a file up.
    const std::vector<int>& MadeFiles() const { return state_->madeFiles; }
    const std::vector<int>& Closed() const { return state_->closed; }

private:
    struct State {
        int tmpFile = 0;  // 0: the system's call goes through
        int mkostemp = 0;
        int unlink = 0;
        int close = 0;
        int tmpFileOpens = 0;
        std::vector<int> madeFiles;
        std::vector<int> closed;
    };

    SpoolOpenFaults& Set(int State::*call, int error) {
        state_.get()->*call = error;
        return *this;
    }
    static bool Fail(int error) {
        if (error == 0) return false;
        errno = error;
        return true;
    }

    std::shared_ptr<State> state_ = std::make_shared<State>();
};

using ScopedSpoolOpen = ScopedSeam<vorn::SpoolOpenCalls, vorn::SetSpoolOpenCalls>;

}  // namespace vorn_test
