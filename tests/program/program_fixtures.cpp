/*
 * Keeps the fixtures in one map by name. Each RegisterProgramFixture adds its own during static
 * initialisation, a repeated name replaces the earlier entry, and FindProgramFixture looks names
 * up afterwards.
 */
#include "program_fixtures.h"

#include <map>

namespace vorn_test {

namespace {

// A function-local static is built on first use, so registrations from other source files work
// whatever their static initialisation order.
std::map<std::string, ProgramFixture>& Fixtures() {
    static std::map<std::string, ProgramFixture> fixtures;
    return fixtures;
}

const RegisterProgramFixture IDLE("idle", [](ProgramSeams&) {});

}  // namespace

RegisterProgramFixture::RegisterProgramFixture(const std::string& name, ProgramFixture fixture) {
    Fixtures()[name] = std::move(fixture);
}

const ProgramFixture* FindProgramFixture(const std::string& name) {
    const auto found = Fixtures().find(name);
    return found == Fixtures().end() ? nullptr : &found->second;
}

}  // namespace vorn_test
