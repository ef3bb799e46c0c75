// The document writer's text against the JSON library's own writer, byte for
// byte. Input: a mode byte, then either JSON text (mode even: parsed with
// comments kept; a document with comments must be refused) or a value built
// from raw bytes (mode odd: any text bytes, any real bit pattern, integers
// at their limits, nested lists and objects).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include <json/json.h>

#include "fuzz_input.h"
#include "fuzz_support.h"
#include "json_writer.h"

namespace {

constexpr int MAX_DEPTH = 6;

uint64_t U64(vorn_fuzz::FuzzReader& input) {
    const uint64_t low = input.U32();
    const uint64_t high = input.U32();
    return high << 32 | low;
}

Json::Value BuildValue(vorn_fuzz::FuzzReader& input, int depth) {
    const uint8_t kind = input.U8();
    switch (kind % 8) {
        case 0: return Json::Value(input.Text('\0'));
        case 1: {
            const uint64_t bits = U64(input);
            double real = 0;
            std::memcpy(&real, &bits, sizeof real);
            return Json::Value(real);
        }
        case 2: return Json::Value(static_cast<Json::Int64>(U64(input)));
        case 3: return Json::Value(static_cast<Json::UInt64>(U64(input)));
        case 4: return Json::Value((kind & 0x10) != 0);
        case 5: return Json::Value();
        default: break;
    }
    const bool isList = kind % 8 == 6;
    Json::Value value(isList ? Json::arrayValue : Json::objectValue);
    if (depth >= MAX_DEPTH) return value;
    const unsigned int count = input.U8() % 8u;
    for (unsigned int i = 0; i < count && input.Remaining() > 0; ++i) {
        if (isList) {
            value.append(BuildValue(input, depth + 1));
        } else {
            const std::string name = input.Text('\0');
            value[name] = BuildValue(input, depth + 1);
        }
    }
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    vorn_fuzz::FuzzReader input(bytes, size);
    const uint8_t mode = input.U8();
    Json::Value value;
    if (mode % 2 == 0) {
        const std::vector<uint8_t> text = input.Rest();
        const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
        std::string errors;
        const char* begin = reinterpret_cast<const char*>(text.data());
        if (!reader->parse(begin, begin + text.size(), &value, &errors)) return 0;
    } else {
        value = BuildValue(input, 0);
    }

    std::stringbuf fast;
    const vorn::JsonWriteResult result = vorn::WriteJsonText(fast, value);
    if (vorn::HasComments(value)) {
        if (result != vorn::JsonWriteResult::HasComments) vorn_fuzz::Fail("a document with comments was written");
        return 0;
    }
    if (result != vorn::JsonWriteResult::Written) vorn_fuzz::Fail("a document was not written");
    if (fast.str() != Json::writeString(Json::StreamWriterBuilder(), value)) {
        vorn_fuzz::Fail("the text differs from the JSON library's");
    }
    return 0;
}
