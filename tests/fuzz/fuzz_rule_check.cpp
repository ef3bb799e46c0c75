// The check of one value against one rule: parameter name, operator, limit
// and value texts separated by NUL bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "nvme_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    vorn_fuzz::SetUpOnce();
    vorn_fuzz::FuzzReader input(bytes, size);
    const std::string parameter = input.Text('\0');
    const std::string op = input.Text('\0');
    const std::string limit = input.Text('\0');
    const std::string value = input.Text('\0');

    std::string message = "unchanged";
    const bool passed = vorn::CheckRule(parameter, op, limit, value, message);
    if (passed && message != "unchanged") vorn_fuzz::Fail("a passed rule changed the message");
    if (!passed && (message.empty() || message[0] != ' ' || message == "unchanged")) {
        vorn_fuzz::Fail("a failed rule without its failure text: '" + message + "'");
    }
    return 0;
}
