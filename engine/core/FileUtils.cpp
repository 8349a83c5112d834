/*
 * Finds content files and reads or writes whole files. A content name passes through resolve() to
 * fullPathForFilename(), which joins search paths and resource roots and takes the first regular
 * file; absolute paths skip that search. Writing, removing and creating folders use the path as
 * given. The std::filesystem calls take an error_code, so a failed call shows in the result
 * instead of being thrown.
 */
#include "engine/core/FileUtils.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#ifndef QUILMORA_GENERATED_RESOURCES
#define QUILMORA_GENERATED_RESOURCES ""
#endif
#ifndef QUILMORA_SOURCE_RESOURCES
#define QUILMORA_SOURCE_RESOURCES ""
#endif

namespace fs = std::filesystem;

namespace engine {

namespace {
std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}
}  // namespace

FileUtils& FileUtils::getInstance() {
    static FileUtils instance;
    return instance;
}

FileUtils::FileUtils() {
    std::vector<std::string> roots;
    if (const char* env = std::getenv("QUILMORA_RESOURCES"); env && *env) roots.push_back(env);
    if (*QUILMORA_SOURCE_RESOURCES) roots.push_back(QUILMORA_SOURCE_RESOURCES);
    if (*QUILMORA_GENERATED_RESOURCES) roots.push_back(QUILMORA_GENERATED_RESOURCES);
    setResourceRoots(roots);
    mSearchPaths = {""};
}

void FileUtils::setResourceRoots(const std::vector<std::string>& roots) {
    mRoots.clear();
    for (const auto& r : roots) {
        // The slash is added before comparing, so "res" and "res/" count as one root, which keeps
        // its first place.
        std::string dir = withSlash(r);
        bool seen = false;
        for (const auto& have : mRoots) seen = seen || have == dir;
        if (!seen) mRoots.push_back(dir);
    }
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    mSearchPaths.clear();
    for (const auto& p : paths) mSearchPaths.push_back(withSlash(p));
    if (mSearchPaths.empty()) mSearchPaths.push_back("");
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::string dir = withSlash(path);
    if (front) {
        mSearchPaths.insert(mSearchPaths.begin(), dir);
    } else {
        mSearchPaths.push_back(dir);
    }
}

// Search paths are the outer loop, so their order outweighs that of the roots. With search paths
// "hd/" and "sd/" and roots "/a/" and "/b/", the tries are /a/hd/, /b/hd/, /a/sd/, /b/sd/.
std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) return "";
    std::error_code ec;
    if (filename[0] == '/') return fs::is_regular_file(filename, ec) ? filename : "";
    for (const auto& search : mSearchPaths) {
        if (!search.empty() && search[0] == '/') {
            std::string candidate = search + filename;
            if (fs::is_regular_file(candidate, ec)) return candidate;
            // An absolute search path stands alone and is never joined to a root.
            continue;
        }
        for (const auto& root : mRoots) {
            std::string candidate = root + search + filename;
            if (fs::is_regular_file(candidate, ec)) return candidate;
        }
    }
    return "";
}

// An absolute path comes back unchecked, so callers must still handle a missing file.
std::string FileUtils::resolve(const std::string& path) const {
    if (!path.empty() && path[0] == '/') return path;
    return fullPathForFilename(path);
}

bool FileUtils::isFileExist(const std::string& path) const {
    std::string full = resolve(path);
    std::error_code ec;
    return !full.empty() && fs::is_regular_file(full, ec);
}

// A folder set by setWritablePath() wins; otherwise the environment is read again on each call. A
// failure to create the folder is not reported here and shows up when a file is written.
std::string FileUtils::getWritablePath() const {
    if (!mWritablePath.empty()) return mWritablePath;
    std::string dir;
    if (const char* env = std::getenv("QUILMORA_WRITABLE_DIR"); env && *env) {
        dir = env;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        dir = std::string(home) + "/.local/share/quilmora";
    } else {
        dir = "/tmp/quilmora";
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    return withSlash(dir);
}

void FileUtils::setWritablePath(const std::string& dir) {
    std::error_code ec;
    if (!dir.empty()) fs::create_directories(dir, ec);
    mWritablePath = dir.empty() ? "" : withSlash(dir);
}

std::string FileUtils::getStringFromFile(const std::string& path) const {
    std::vector<unsigned char> data;
    if (!getDataFromFile(path, data)) return "";
    // An empty file also gives "", so call getDataFromFile() to tell it from a failed read.
    return std::string(data.begin(), data.end());
}

bool FileUtils::getDataFromFile(const std::string& path, std::vector<unsigned char>& out) const {
    out.clear();
    std::string full = resolve(path);
    if (full.empty()) return false;
    std::ifstream in(full, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    if (size < 0) return false;
    in.seekg(0, std::ios::beg);
    out.resize(static_cast<size_t>(size));
    if (size > 0) in.read(reinterpret_cast<char*>(out.data()), size);
    return static_cast<bool>(in) || in.eof();
}

bool FileUtils::writeStringToFile(const std::string& data, const std::string& fullPath) const {
    std::ofstream out(fullPath, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    // Flushing pushes buffered bytes out now, so that a failed write shows in the stream state
    // returned below.
    out.flush();
    return static_cast<bool>(out);
}

bool FileUtils::removeFile(const std::string& fullPath) const {
    std::error_code ec;
    return fs::remove(fullPath, ec);
}

bool FileUtils::createDirectory(const std::string& fullPath) const {
    std::error_code ec;
    fs::create_directories(fullPath, ec);
    // create_directories() returns false for a folder that already exists, so success is judged by
    // whether the folder is there afterwards.
    return fs::is_directory(fullPath, ec);
}

}  // namespace engine
