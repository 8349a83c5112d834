/*
 * Splits and cleans byte strings, touches memory ahead of play and answers device questions with
 * fixed values.
 */
#include "Classes/DDSystem/ddUtility.h"

#include <cstring>
#include <memory>

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> pieces;
    std::string::size_type start = 0;
    for (;;) {
        const auto end = s.find(sep, start);
        if (end == std::string::npos) {
            // After a trailing separator start equals the size, where substr returns an empty
            // string instead of throwing: "a," gives "a" and "".
            pieces.push_back(s.substr(start));
            return pieces;
        }
        pieces.push_back(s.substr(start, end - start));
        start = end + 1;
    }
}

void deleteSpace(std::string& s) {
    // The character takes three bytes in UTF-8, so it is matched and skipped whole. compare stops
    // at the end of s, so a sequence cut short there is copied as it is.
    static const char kFullWidthSpace[] = "\xE3\x80\x80";
    std::string out;
    out.reserve(s.size());
    for (std::string::size_type i = 0; i < s.size();) {
        if (s[i] == ' ' || s[i] == '\t') {
            ++i;
        } else if (s.compare(i, 3, kFullWidthSpace) == 0) {
            i += 3;
        } else {
            out.push_back(s[i++]);
        }
    }
    s.swap(out);
}

std::string ddStringReplaceAbyB(std::string text, std::string a, std::string b) {
    // An empty a is found at every position, so the loop below would never end.
    if (a.empty()) return text;
    std::string::size_type at = 0;
    while ((at = text.find(a, at)) != std::string::npos) {
        text.replace(at, a.size(), b);
        // Skipping the inserted b keeps it from being searched again, so replacing "a" by "aa"
        // ends.
        at += b.size();
    }
    return text;
}

void ddMemoryCollect(int n) {
    constexpr std::size_t kBlock = 0x100000;
    // Holds every block until the return, so n MiB are in use at once; n of 0 or less allocates
    // nothing.
    std::vector<std::unique_ptr<char[]>> blocks;
    for (int i = 0; i < n; ++i) {
        blocks.emplace_back(new char[kBlock]);
        std::memset(blocks.back().get(), 0, kBlock);
        // The barrier keeps the compiler from eliding the zeroing of memory that is never read.
        asm volatile("" : : "r"(blocks.back().get()) : "memory");
    }
}

bool ddIsHardwareOld() { return false; }
bool ddIsLocalizeJapan() { return true; }
std::string ddGetLocal() { return "ja"; }
bool ddIsBinaryJapan() { return true; }
bool ddIsPad() { return false; }
bool ddIsPhone5() { return false; }
// The system info bridge reports a fixed scale of 2 on every device.
float ddRetinaScale() { return 2.0f; }
