#pragma once
// The chart record: one chart with its video, its author, its price and the player's scores, as
// the online service describes it. Fields are named after the service's keys.
#include <string>

#include "engine/core/Ref.h"

class VazadeData : public engine::Ref {
  public:
    // A new empty record, handed to the autorelease pool.
    static VazadeData* create();
    bool init() { return true; }

    // A copy of the video's title, shown as the song title.
    std::string getSongTitle() const { return youtube_title; }

    std::string vazade_id;         // the chart's id on the service; empty when not published
    std::string composer_id;       // the author's public game id (never a user id)
    std::string composer_name;     // the author's display name
    int vazade_level = 0;          // difficulty 6..80 (gVazadeLevel)
    int vazade_uploaddate = 0;     // when the chart was published, as the service sends it
    std::string vazade_data;       // the chart text
    std::string composer_comment;  // the author's comment
    std::string youtube_title;     // the video's title
    int youtube_duration = 0;      // the video's length in seconds
    int youtube_published_at = 0;  // when the video was published, as the service sends it
    std::string video_id;          // the video's id; empty means there is no chart
    int vazade_coin_value = 0;     // coins a play of this chart costs
    int best_score = 0;            // the player's best score on this chart
    int high_score = 0;            // the chart's top score
    int my_evaluation_point = 0;   // the player's own evaluation of the chart

  private:
    friend VazadeData* engine::createAutoreleased<VazadeData>();
    VazadeData() = default;
};
