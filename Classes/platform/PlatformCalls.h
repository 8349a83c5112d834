#pragma once
// The record the desktop and headless stand-ins of the platform bridges keep: one line per call
// into the shell ("ApplilinkConnect::openInterstitial ADL_TOP"), in order, so tests and tools can
// see what the game asked the platform to do.
#include <string>
#include <vector>

void platformRecordCall(const std::string& line);
const std::vector<std::string>& platformCalls();
void platformClearCalls();
// How many recorded calls begin with prefix.
int platformCallCount(const std::string& prefix);
