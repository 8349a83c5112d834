/*
 * Builds a fixed chart text row by row, the same on every call.
 */
#include "support/DenseChart.h"

std::string gDenseMinuteChart() {
    static const int kKinds[] = {1, 2, 15, 4, 16, 17, 1, 18, 19, 20, 2, 1};
    static const int kLanes[] = {76, 230, 384, 537, 691};
    std::string text;
    for (int i = 0; i < 1200; ++i) {
        // Steps of 3 modulo 5 visit lanes 0, 3, 1, 4, 2; the last note, i = 1199, starts at 60950,
        // before the closing row at 61000.
        const int t = 1000 + i * 50, p = kLanes[(i * 3) % 5];
        const int kind = kKinds[i % 12];
        if (kind == 4) {
            // The three rows end at t + 40, before the next note at t + 50.
            text += "4 " + std::to_string(t) + " " + std::to_string(p) + " 0\n";
            text += "4 " + std::to_string(t + 20) + " " + std::to_string(p + 20) + " 0\n";
            text += "4 " + std::to_string(t + 40) + " " + std::to_string(p) + " 1\n";
        } else {
            text += std::to_string(kind) + " " + std::to_string(t) + " " + std::to_string(p) + " " +
                    std::to_string(kind == 2 ? i % 4 : 0) + "\n";
        }
    }
    return text + "0 61000 0 0\n";
}
