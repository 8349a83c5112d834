#pragma once
// The media library as the pages see it: the videos and songs a player can make a chart for,
// their titles and lengths, and the thumbnail address the game builds for a media id.
#include <string>
#include <vector>

namespace service {

class Database;

struct MediaItem {
    std::string id;
    std::string title;
    long durationSec = 0;
};

// Media whose title holds `word` (all when empty), by title.
std::vector<MediaItem> searchMedia(Database& db, const std::string& word, int limit);
// The title of one media item ("" when the library does not hold it).
std::string mediaTitle(Database& db, const std::string& id);
// The picture address of a media item, relative to the service root.
std::string thumbnailAddress(const std::string& mediaId);

// `word` for a LIKE pattern with '\' as the escape character: % _ \ match themselves.
std::string likePattern(const std::string& word);

}  // namespace service
