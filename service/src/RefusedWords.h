#pragma once
// The list of words a published comment may not hold ("ng_word"): a setting of the service.
#include <string>
#include <vector>

namespace service {

// The words of a setting text: separated by commas or line breaks, blanks around them trimmed,
// empty entries dropped.
std::vector<std::string> parseRefusedWords(const std::string& text);
// The words used when no setting names any.
std::vector<std::string> defaultRefusedWords();
// True when `text` holds one of `words`; letters A-Z match either case.
bool containsRefusedWord(const std::string& text, const std::vector<std::string>& words);

}  // namespace service
