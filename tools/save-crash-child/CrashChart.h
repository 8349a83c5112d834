#pragma once
// The chart text of state i of the save crash test: 200 tap rows whose times and positions
// depend on i, then the terminating row, so that a torn or mixed text is recognised.
#include <string>

inline std::string crashChart(int state) {
    std::string text;
    for (int row = 0; row < 200; ++row) {
        text += "1 " + std::to_string(state * 1000 + row) + " " + std::to_string((state + row) % 769) + " 0\n";
    }
    return text + "0 0 0 1\n";
}
