// Shared definitions of quorvex: included by every source file of the library
// (namespace vorn) and of the application. Constants, application strings,
// error types, the parameter dictionary, the command parameter lists, the
// header helpers and the value-formatting templates.
#pragma once

#include <cctype>
#include <cmath>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/multiprecision/cpp_int.hpp>

// ---------------------------------------------------------------------------
// Numeric constants (internal linkage: one read-only copy per source file).
// ---------------------------------------------------------------------------
constexpr uint32_t ALL_NAMESPACES = 0xFFFFFFFFu;
constexpr uint32_t IDENTIFY_CONTROLLER_LENGTH = 4096;
constexpr uint32_t IDENTIFY_NAMESPACE_LENGTH = 4096;
constexpr uint32_t MAX_POWER_STATES = 32;
constexpr uint32_t MAX_LBA = 16;
constexpr uint32_t MAX_LOGPAGE1_ERRORS = 256;
constexpr uint32_t MAX_TEMP_SENSORS = 8;
constexpr uint32_t MAXIMUM_FIRMWARE_SLOTS = 7;
constexpr uint32_t MAX_SELF_TESTS = 20;
// Namespaces a reading identifies at most (nsid 1 to this bound): NN comes from
// the drive, and a failing controller that answers all ones would otherwise
// make one reading send billions of commands.
constexpr uint32_t MAX_NAMESPACES_READ = 1024;
constexpr uint32_t LOGPAGE_01_LENGTH = 16384;
constexpr uint32_t LOGPAGE_02_LENGTH = 512;
constexpr uint32_t LOGPAGE_03_LENGTH = 512;
constexpr uint32_t LOGPAGE_04_LENGTH = 4096;
constexpr uint32_t LOGPAGE_05_LENGTH = 4096;
constexpr uint32_t LOGPAGE_06_LENGTH = 564;
constexpr uint32_t LOGPAGE_09_LENGTH = 512;
constexpr uint32_t LOGPAGE_0A_LENGTH = 512;
constexpr uint32_t LOGPAGE_0D_LENGTH = 0x40000;
constexpr uint32_t LOGPAGE_80_LENGTH = 64;
constexpr uint32_t LOGPAGE_81_LENGTH = 512;
// Signed so that temperatures below 0 C come out negative.
constexpr int32_t KELVIN_TO_CELSIUS = 273;
constexpr uint64_t MILLISECONDS_IN_SEC = 1000;
constexpr uint64_t MILLISECONDS_IN_MIN = 60000;
constexpr uint64_t MILLISECONDS_IN_HR = 3600000;

// Upper-case hexadecimal digit of a 4-bit value.
static const char* const DIGITS = "0123456789ABCDEF";

// ---------------------------------------------------------------------------
// Application strings (program-wide, constructed once before main).
// ---------------------------------------------------------------------------
namespace vorn_build {
// BUILD_DATE as "YYYY/MM/DD hh:mm:ss", computed from the compiler's date and
// time at compile time.
constexpr int MonthNumber(const char* date) {
    const char* names = "JanFebMarAprMayJunJulAugSepOctNovDec";
    for (int m = 0; m < 12; ++m) {
        if (date[0] == names[3 * m] && date[1] == names[3 * m + 1] && date[2] == names[3 * m + 2]) {
            return m + 1;
        }
    }
    return 0;
}
struct BuildDateText {
    char text[20];
};
constexpr BuildDateText MakeBuildDate(const char* date, const char* time) {
    // date: "Mmm dd yyyy" (day blank-padded), time: "hh:mm:ss"
    BuildDateText out{};
    const int month = MonthNumber(date);
    const char day0 = date[4] == ' ' ? '0' : date[4];
    const char chars[19] = {date[7], date[8], date[9], date[10], '/',
                            static_cast<char>('0' + month / 10), static_cast<char>('0' + month % 10), '/',
                            day0, date[5], ' ',
                            time[0], time[1], ':', time[3], time[4], ':', time[6], time[7]};
    for (int i = 0; i < 19; ++i) out.text[i] = chars[i];
    out.text[19] = '\0';
    return out;
}
constexpr BuildDateText BUILD_DATE_TEXT = MakeBuildDate(__DATE__, __TIME__);
}  // namespace vorn_build

inline const std::string APP_VERSION = "0.9.8.0";
inline const std::string BUILD_DATE = vorn_build::BUILD_DATE_TEXT.text;
inline const std::string APP_NAME = "quorvex";
inline const std::string APP_COPYRIGHT = "Copyright (c) 2026 The quorvex developers";
inline const std::string APP_SITE = "https://quorvex.dev";
inline const std::string APPHEADER_LINE(128, '-');
// The only application string that changes: start-up moves the trace log into
// the log directory.
inline std::string TRACELOG_NAME = "quorvex.trace.log";

// ---------------------------------------------------------------------------
// Error types.
// ---------------------------------------------------------------------------
namespace vorn {

// A failure of the library or of the run's environment.
class VornError : public std::runtime_error {
public:
    explicit VornError(std::string message) : std::runtime_error(message.c_str()) {}
};

// A wrong command line, command file, rules file or compare file.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(std::string message) : std::runtime_error(message.c_str()) {}
};

// Called from the handlers of a boundary function, after those that pass
// VornError / UsageError on unchanged: rethrows the exception being handled as
// a std::runtime_error whose text gains the location line
// " @ <name> <path> <line>" ("Unknown exception type" for a non-std exception).
// Boundaries call it from two handlers, `catch (const std::exception&)` and
// `catch (...)`, each with its own fixed line number.
[[noreturn]] void RethrowAtBoundary(const char* name, const char* path, int line);

}  // namespace vorn

// ---------------------------------------------------------------------------
// Parameter dictionary: every parameter name with its source and description.
// Template rows hold "#" as an index placeholder until ExpandParameterInfo runs.
// ---------------------------------------------------------------------------
struct parameter_info {
    std::string source;
    std::string description;
};

extern std::map<std::string, parameter_info> PARAMETER_INFO;

namespace vorn {
// Replaces every template row of PARAMETER_INFO by its concrete names; called
// once at start-up (and by test fixtures). Calling it again changes nothing.
void ExpandParameterInfo();
}  // namespace vorn

// ---------------------------------------------------------------------------
// Command parameter lists: the members a command file of each type must hold.
// ---------------------------------------------------------------------------
inline const std::vector<std::string> READINFO_PARAMETERS = {
    "short description", "log hex data", "read system data", "read extended system data",
    "read identify controller", "read identify namespace",
    "read feature 01h", "read feature 02h", "read feature 03h", "read feature 04h", "read feature 05h",
    "read feature 06h", "read feature 07h", "read feature 08h", "read feature 09h", "read feature 0Ah",
    "read feature 0Bh", "read feature 0Ch", "read feature 0Dh", "read feature 0Eh", "read feature 0Fh",
    "read feature 10h", "read feature 11h", "read feature 12h", "read feature 13h", "read feature 14h",
    "read feature 15h", "read feature 16h", "read feature 16h",  // 16h twice, no 17h: as designed
    "read feature 18h",
    "read log page 01h", "read log page 02h", "read log page 03h", "read log page 04h",
    "read log page 05h", "read log page 06h", "read log page 07h", "read log page 08h",
    "read log page 09h", "read log page 0Ah", "read log page 0Bh", "read log page 0Ch",
    "read log page 0Dh", "read log page 0Eh", "read log page 0Fh", "read log page 10h",
    "samples", "interval in ms", "display sample rate", "log sample rate", "compare type",
    "compare file", "rules file", "fail limit", "high priority", "high resolution timer"};

inline const std::vector<std::string> SELFTEST_PARAMETERS = {
    "short description", "display sample interval in sec", "extended self-test", "read command times",
    "read smart data", "abort time", "high priority", "high resolution timer"};

inline const std::vector<std::string> SANITIZE_PARAMETERS = {
    "short description", "display sample interval in sec", "sanitize type", "read command times",
    "read smart data", "high priority", "high resolution timer"};

// ---------------------------------------------------------------------------
// PCI vendor table and header helpers.
// ---------------------------------------------------------------------------
static const std::map<std::string, std::string> VENDOR_PCI_LOOKUP = {
    {"0x8086", "Intel"},   {"0x144D", "Samsung"},         {"0x1C5C", "SK Hynix"}, {"0x1179", "Toshiba"},
    {"0x1BB1", "Seagate"}, {"0x1B96", "Western Digital"}, {"0x1344", "Micron"},   {"0x15B7", "Sandisk"}};

namespace vorn {

// The ctype functions take the character as unsigned char: a negative char is UB.
static inline bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

static inline void LeftTrim(std::string& text) {
    std::string::size_type first = 0;
    while (first < text.size() && IsSpace(text[first])) ++first;
    text.erase(0, first);
}

static inline void RightTrim(std::string& text) {
    std::string::size_type end = text.size();
    while (end > 0 && IsSpace(text[end - 1])) --end;
    text.erase(end);
}

static inline void Trim(std::string& text) {
    LeftTrim(text);
    RightTrim(text);
}

// The padding of an NVMe text field: blanks as the NVMe standard asks, or the
// NUL bytes that some drives leave (and all-zero data holds).
static inline bool IsPadding(char c) { return c == '\0' || IsSpace(c); }

// Removes leading and trailing padding (white space and NUL bytes).
static inline void TrimPadding(std::string& text) {
    std::string::size_type end = text.size();
    while (end > 0 && IsPadding(text[end - 1])) --end;
    std::string::size_type first = 0;
    while (first < end && IsPadding(text[first])) ++first;
    text = text.substr(first, end - first);
}

static inline void RemoveCommas(std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != ',') out += c;
    }
    text.swap(out);
}

static inline void LowerCase(std::string& text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

static inline void UpperCase(std::string& text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

static inline bool AllZeros(const unsigned char* data, uint64_t length) {
    for (uint64_t i = 0; i < length; ++i) {
        if (data[i] != 0) return false;
    }
    return true;
}

static inline std::string LookupPciVendor(const std::string& id) {
    if (id.size() < 2) return "Unknown";
    std::string key = id;
    UpperCase(key);
    key[1] = 'x';
    auto found = VENDOR_PCI_LOOKUP.find(key);
    return found == VENDOR_PCI_LOOKUP.end() ? "Unknown" : found->second;
}

// "<vendor> <model>" of a drive, then " <size text>" unless the model already
// states it (case-sensitive search; an empty size text adds nothing). The model
// is trimmed, and the vendor's name, when the model holds it in any case, is
// taken out of it once (its first occurrence).
static inline std::string VendorModelText(const std::string& vendor, std::string model, const std::string& sizeText) {
    Trim(model);
    std::string lowerModel = model;
    std::string lowerVendor = vendor;
    LowerCase(lowerModel);
    LowerCase(lowerVendor);
    const std::string::size_type at = lowerModel.find(lowerVendor);
    if (at != std::string::npos) {
        model.erase(at, vendor.size());
        Trim(model);
    }
    std::string text = vendor + " " + model;
    if (model.find(sizeText) == std::string::npos) text += " " + sizeText;
    return text;
}

// Inserts ',' between groups of three digits, counting left from position
// `end` (the end of the integer part); never directly after a leading '-'.
static inline void InsertThousandsSeparators(std::string& text, std::string::size_type end) {
    const long flag = (!text.empty() && text[0] == '-') ? 1 : 0;
    for (long pos = static_cast<long>(end) - 3; pos > flag; pos -= 3) {
        text.insert(static_cast<std::string::size_type>(pos), 1, ',');
    }
}

// ---------------------------------------------------------------------------
// Value-formatting templates.
// ---------------------------------------------------------------------------
template <typename T>
std::string ToNumberString(T value) {
    std::string text;
    if constexpr (sizeof(T) < sizeof(int)) {
        text = std::to_string(static_cast<int>(value));
    } else {
        text = std::to_string(value);
    }
    InsertThousandsSeparators(text, text.size());
    return text;
}

template <typename T>
std::string ToHexString(T value, unsigned int digits) {
    const unsigned long long wide = static_cast<unsigned long long>(value);
    std::string text = "0x";
    text.reserve(2 + digits);
    for (unsigned int i = 0; i < digits; ++i) {
        const unsigned int shift = 4u * (digits - 1u - i);
        const unsigned int nibble = shift < 64u ? static_cast<unsigned int>((wide >> shift) & 0x0Fu) : 0u;
        text += DIGITS[nibble];
    }
    return text;
}

template <typename T>
std::string ToSupported(T value) {
    return value == 1 ? "Supported" : "Not Supported";
}

template <typename T>
std::string ToYes(T value) {
    return value == 1 ? "Yes" : "No";
}

template <typename T>
std::string ToEnabled(T value) {
    return value == 1 ? "Enabled" : "Disabled";
}

// "n (2^n=<2 to the n>)", exact for any exponent (real drives report small ones).
std::string PowerOfTwoText(unsigned int exponent);

template <typename T>
std::string ToPowerOfTwo(T n) {
    return PowerOfTwoText(static_cast<unsigned int>(n));
}

// Fixed notation with six decimals, cut (not rounded) after `decimals` digits,
// with thousands separators. Infinity and NaN come back as the stream writes them.
static inline std::string ToFloatNumberString(double value, unsigned int decimals) {
    std::string text = std::to_string(value);
    const std::string::size_type point = text.find('.');
    if (point == std::string::npos) return text;
    if (decimals < 6) text.erase(point + decimals + 1);
    InsertThousandsSeparators(text, point);
    return text;
}

template <typename T>
std::string ToMicroSecondString(T value) {
    const uint32_t count = static_cast<uint32_t>(value);
    return ToNumberString(count) + " uS (" + ToFloatNumberString(count / 1000000.0, 3) + " sec)";
}

template <typename T>
std::string To4KibString(T value) {
    const uint32_t count = static_cast<uint32_t>(value);
    return ToNumberString(count) + " (" + ToNumberString(static_cast<uint64_t>(count) * 4u) + " KiB)";
}

static inline std::string ToTemp(uint16_t kelvin) {
    return ToNumberString(static_cast<int>(kelvin) - KELVIN_TO_CELSIUS) + " C";
}

}  // namespace vorn
