// Percent-decoding of text from outside (page arguments, addresses): any text decodes without
// reading past its end, and decoding undoes encoding.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Classes/online/QMWebAPI.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string decoded = QMWebAPI::urlDecode(text);
    fuzz::check(decoded.size() <= text.size(), "decoding never lengthens");
    fuzz::check(QMWebAPI::urlDecode(QMWebAPI::urlEncode(text)) == text, "decode(encode(x)) == x");
    return 0;
}
