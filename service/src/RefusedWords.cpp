/*
 * Cuts a setting text into words and looks for them in a comment as plain substrings, so a word
 * also matches inside a longer one; only ASCII letters are folded.
 */
#include "service/src/RefusedWords.h"

namespace service {

namespace {
std::string lowerAscii(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}
}  // namespace

std::vector<std::string> parseRefusedWords(const std::string& text) {
    std::vector<std::string> words;
    size_t pos = 0;
    // `<=` pairs with the step past the separator: for "a,b" pos runs 0, 2, 4 and stops beyond
    // size 3.
    while (pos <= text.size()) {
        size_t end = text.find_first_of(",\n", pos);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(pos, end - pos);
        size_t b = word.find_first_not_of(" \t\r");
        size_t e = word.find_last_not_of(" \t\r");
        if (b != std::string::npos) words.push_back(word.substr(b, e - b + 1));
        pos = end + 1;
    }
    return words;
}

std::vector<std::string> defaultRefusedWords() {
    return {"死ね", "殺す", "fuck", "shit"};
}

bool containsRefusedWord(const std::string& text, const std::vector<std::string>& words) {
    std::string haystack = lowerAscii(text);
    for (const std::string& word : words) {
        // An empty word would be found in every text.
        if (!word.empty() && haystack.find(lowerAscii(word)) != std::string::npos) return true;
    }
    return false;
}

}  // namespace service
