#pragma once
// The stage value, a plain int: 2 tutorial, 3 test play, 4 chart viewer, 5 play,
// 6 recording and editing, 7 calibration (0 and 1 are not used).
using DS_STAGE = int;
