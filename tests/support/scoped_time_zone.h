// Pins the process's time zone for the length of a scope, so that local time
// texts are the same on every machine:
//
//   vorn_test::ScopedTimeZone zone("UTC0");   // POSIX TZ text
//
// The previous TZ (or its absence) is restored when the scope ends.
#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

namespace vorn_test {

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        const char* old = std::getenv("TZ");
        hadTz_ = old != nullptr;
        if (hadTz_) oldTz_ = old;
        Use(zone);
    }
    ~ScopedTimeZone() {
        if (hadTz_) {
            setenv("TZ", oldTz_.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

    static void Use(const char* zone) {
        setenv("TZ", zone, 1);
        tzset();
    }

private:
    bool hadTz_ = false;
    std::string oldTz_;
};

}  // namespace vorn_test
