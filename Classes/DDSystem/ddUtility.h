#pragma once
// String, memory and device utilities of the game core.
#include <string>
#include <vector>

// The pieces between separators; empty pieces are kept and the last piece is always included.
std::vector<std::string> split(const std::string& s, char sep);
// Removes every ASCII space, tab and full-width space (U+3000) in place.
void deleteSpace(std::string& s);
// Replaces every a by b, left to right, resuming after each inserted b.
std::string ddStringReplaceAbyB(std::string text, std::string a, std::string b);

// Allocates n blocks of 1 MiB, zeroes them and frees them, so the process has the memory mapped
// before a play field is built.
void ddMemoryCollect(int n);

// Device answers of the phone build.
bool ddIsHardwareOld();
bool ddIsLocalizeJapan();
std::string ddGetLocal();
bool ddIsBinaryJapan();
bool ddIsPad();
bool ddIsPhone5();
// Pixels per point of the device display.
float ddRetinaScale();
