// Error types and the rethrow convention at boundary functions.
#include <gtest/gtest.h>

#include <string>

#include "vorn_definitions.h"

namespace {

// A library entry point: passes VornError on, wraps everything else.
template <typename Body>
void LibraryBoundary(Body body) {
    // Small boundary wrappers call vorn::RethrowAtBoundary with a function name, file and line,
    // and the tests throw through them to see what leaves each boundary. VornError passes
    // unchanged, and so does UsageError at command level. Any other exception reaches the caller
    // as a std::runtime_error whose text gains one "\n @ function file line" line for each
    // boundary it crosses.
    try {
        body();
    } catch (const vorn::VornError&) {
        // A bare throw rethrows the same object, so its type and message survive.
        throw;
    } catch (...) {
        vorn::RethrowAtBoundary("GetNvmeInfo", "source/vorn/source/vorn_nvme", 42);
    }
}

// A command: passes UsageError and VornError on, wraps everything else.
template <typename Body>
void CommandBoundary(Body body) {
    try {
        body();
    } catch (const vorn::UsageError&) {
        throw;
    } catch (const vorn::VornError&) {
        throw;
    } catch (...) {
        vorn::RethrowAtBoundary("SelfTest", "source/selftest", 7);
    }
}

// A boundary with no pass-through handler.
template <typename Body>
void WrapAll(Body body) {
    try {
        body();
    } catch (...) {
        vorn::RethrowAtBoundary("LINUX_ADMIN_COMMAND", "source/vorn/source/nvme_admin_command", 99);
    }
}

// Returns what() of the exception that escapes, or "no exception" if the call returns normally.
template <typename Call>
std::string TextOf(Call call) {
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no exception";
}

}  // namespace

TEST(Errors, TypesAreSiblings) {
    const vorn::UsageError usage("u");
    EXPECT_STREQ(usage.what(), "u");
    // A UsageError is a std::runtime_error but not a VornError, so a VornError handler never
    // catches it.
    EXPECT_EQ(dynamic_cast<const vorn::VornError*>(static_cast<const std::runtime_error*>(&usage)), nullptr);
    EXPECT_THROW(throw vorn::VornError("v"), std::runtime_error);
}

TEST(Errors, VornErrorPassesLibraryAndCommandUnchanged) {
    try {
        CommandBoundary([] { LibraryBoundary([] { throw vorn::VornError("drive gone"); }); });
        FAIL();
    } catch (const vorn::VornError& e) {
        EXPECT_STREQ(e.what(), "drive gone");
    }
}

TEST(Errors, StandardExceptionGainsOneLocationLinePerBoundary) {
    // The innermost boundary adds its line first: WrapAll's line, then the command's line.
    const std::string text = TextOf([] { CommandBoundary([] { WrapAll([] { throw std::runtime_error("x"); }); }); });
    EXPECT_EQ(text, "x\n @ LINUX_ADMIN_COMMAND source/vorn/source/nvme_admin_command 99\n @ SelfTest source/selftest 7");
}

TEST(Errors, NonStandardExceptionBecomesUnknownExceptionType) {
    try {
        // An int carries no message, so the text begins with "Unknown exception type".
        LibraryBoundary([] { throw 5; });
        FAIL();
    } catch (const vorn::VornError&) {
        FAIL() << "must not be a VornError";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Unknown exception type\n @ GetNvmeInfo source/vorn/source/vorn_nvme 42");
    }
}

TEST(Errors, BoundaryWithoutPassThroughWrapsOurOwnErrors) {
    EXPECT_EQ(TextOf([] { WrapAll([] { throw vorn::UsageError("bad"); }); }),
              "bad\n @ LINUX_ADMIN_COMMAND source/vorn/source/nvme_admin_command 99");
    try {
        // Once WrapAll has wrapped a VornError it is a plain runtime_error, so LibraryBoundary's
        // pass-through handler no longer catches it.
        LibraryBoundary([] { WrapAll([] { throw vorn::VornError("v"); }); });
    } catch (const vorn::VornError&) {
        FAIL() << "wrapped error must be a plain runtime_error";
    } catch (const std::runtime_error&) {
    }
}
