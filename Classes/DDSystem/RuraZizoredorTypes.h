#pragma once
// The stage value, a plain int: 2 tutorial, 3 test play, 4 chart viewer, 5 play,
// 6 recording and editing, 7 calibration (0 and 1 are not used).
using DS_STAGE = int;
constexpr DS_STAGE DS_STAGE_TUTORIAL = 2;
constexpr DS_STAGE DS_STAGE_TEST_PLAY = 3;
constexpr DS_STAGE DS_STAGE_VIEWER = 4;
constexpr DS_STAGE DS_STAGE_PLAY = 5;
constexpr DS_STAGE DS_STAGE_RECORD = 6;
constexpr DS_STAGE DS_STAGE_CALIBRATION = 7;
