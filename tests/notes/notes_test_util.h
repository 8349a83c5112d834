#pragma once
// Charts for the play tests and a harness with quiet logs.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/PlayHarness.h"
#include "engine/core/Log.h"

struct Row {
    int type, t, p;
    int64_t param;
};

// Chart text of the rows plus a terminating row at the last time.
inline std::string chartText(const std::vector<Row>& rows) {
    std::string text;
    int last = 0;
    for (const Row& r : rows) {
        text += std::to_string(r.type) + " " + std::to_string(r.t) + " " + std::to_string(r.p) + " " +
                std::to_string(r.param) + "\n";
        last = r.t;
    }
    return text + "0 " + std::to_string(last) + " 0 0\n";
}

struct Play {
    explicit Play(const std::vector<Row>& rows, DS_STAGE stage = 5, bool fixedBar = false)
        : harness(chartText(rows), options(stage, fixedBar)) {}
    static BMPlayHarness::Options options(DS_STAGE stage, bool fixedBar) {
        BMPlayHarness::Options o;
        o.stage = stage;
        o.fixedBar = fixedBar;
        return o;
    }
    engine::LogCapture log;
    BMPlayHarness harness;
};

constexpr float kFrameSec = 1.0f / 60.0f;
