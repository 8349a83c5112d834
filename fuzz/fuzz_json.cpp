// The JSON reader behind service replies, save files, page arguments and movie files: any text
// either fails with a reason or gives a value whose text reads back as the same value, and the
// text settles after one round (the value read back dumps as the text it was read from). One
// round may change the text: a double -0 dumps as "-0", which reads back as the integer 0.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/json/Json.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string err;
    const Json value = Json::parse(text, err);
    if (!err.empty()) {
        fuzz::check(value.is_null(), "a failed parse gives null");
        return 0;
    }
    const std::string dumped = value.dump();
    std::string againErr;
    const Json again = Json::parse(dumped, againErr);
    fuzz::check(againErr.empty(), "dumped text parses");
    fuzz::check(again == value, "parse(dump(x)) == x");
    const std::string settled = again.dump();
    std::string settledErr;
    fuzz::check(Json::parse(settled, settledErr).dump() == settled, "the text settles after one round");
    return 0;
}
