#pragma once
// Finding content files through search paths and reading and writing whole files.
#include <string>
#include <vector>

namespace engine {

class FileUtils {
public:
    static FileUtils& getInstance();

    // Folders that relative search paths are taken from, tried in order (the first is the
    // resource root). By default $QUILMORA_RESOURCES and the build's generated resources.
    void setResourceRoots(const std::vector<std::string>& roots);
    const std::vector<std::string>& getResourceRoots() const { return mRoots; }
    // Relative folders below each root (or absolute folders), tried in order; "" is the root itself.
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);
    const std::vector<std::string>& getSearchPaths() const { return mSearchPaths; }

    // The full path of a content file, or "" when no search path holds it.
    // An absolute path that exists is returned as it is.
    std::string fullPathForFilename(const std::string& filename) const;
    bool isFileExist(const std::string& path) const;  // full path or content name

    // Where the game may write (the save file, caches). A setting: $QUILMORA_WRITABLE_DIR,
    // else ~/.local/share/quilmora/. Always ends with '/'.
    std::string getWritablePath() const;
    void setWritablePath(const std::string& dir);

    // Whole-file reads; a content name is looked up first. Missing files give "" / false.
    std::string getStringFromFile(const std::string& path) const;
    bool getDataFromFile(const std::string& path, std::vector<unsigned char>& out) const;
    bool writeStringToFile(const std::string& data, const std::string& fullPath) const;
    bool removeFile(const std::string& fullPath) const;
    bool createDirectory(const std::string& fullPath) const;

private:
    FileUtils();
    std::string resolve(const std::string& path) const;
    std::vector<std::string> mRoots;
    std::vector<std::string> mSearchPaths;
    std::string mWritablePath;
};

}  // namespace engine
