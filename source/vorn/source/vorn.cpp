#include "vorn.h"

#include <sstream>

#include "vorn_log.h"

namespace vorn {

// ---------------------------------------------------------------------------
// Rethrow convention at boundary functions
// ---------------------------------------------------------------------------
[[noreturn]] void RethrowAtBoundary(const char* name, const char* path, int line) {
    std::ostringstream text;
    try {
        throw;
    } catch (const std::exception& e) {
        text << e.what();
    } catch (...) {
        text << "Unknown exception type";
    }
    text << std::endl << " @ " << name << " " << path << " " << line;
    throw std::runtime_error(text.str());
}

}  // namespace vorn
