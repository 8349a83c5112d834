/*
 * Maps a GET or HEAD request to a regular file under the public folder and reads it whole into the
 * response. The path has to pass the segment check before it is joined to the folder name, and the
 * answer stays 404 until the file has been read completely.
 */
#include "service/src/StaticFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace service {

namespace {
const char* contentTypeOf(const std::string& path) {
    static const struct {
        const char* extension;
        const char* type;
    } kTypes[] = {
        {".html", "text/html; charset=utf-8"}, {".js", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},   {".json", "application/json"},
        {".txt", "text/plain; charset=utf-8"}, {".png", "image/png"},
        {".jpg", "image/jpeg"},                {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},                 {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},              {".mp4", "video/mp4"},
        {".webm", "video/webm"},               {".ogg", "audio/ogg"},
        {".ogv", "video/ogg"},                 {".mp3", "audio/mpeg"},
        {".wav", "audio/wav"},                 {".woff2", "font/woff2"},
    };
    // Matches the end of the name case-sensitively, so "a.PNG" falls through to the generic type.
    for (const auto& t : kTypes) {
        size_t n = std::char_traits<char>::length(t.extension);
        if (path.size() >= n && path.compare(path.size() - n, n, t.extension) == 0) return t.type;
    }
    return "application/octet-stream";
}

// A path of plain segments: no "..", ".", empty or hidden segment, no backslash, no NUL (which
// would end the file name early).
bool isSafePath(const std::string& path) {
    if (path.empty() || path[0] != '/' || path.find('\\') != std::string::npos ||
        path.find('\0') != std::string::npos) {
        return false;
    }
    size_t start = 1;
    while (start < path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        std::string segment = path.substr(start, slash - start);
        // Only a trailing slash may end in nothing: "/a/" passes, "/a//b" and "/a/.b" do not.
        if (segment.empty() ? slash != path.size() : segment[0] == '.') return false;
        start = slash + 1;
    }
    return true;
}

bool readRegularFile(const std::string& path, std::string& out) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // Asking the open descriptor ties type and size to the very file being read; a folder opens
    // too, but fails S_ISREG.
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) {
        out.resize(static_cast<size_t>(st.st_size));
        size_t got = 0;
        while (ok && got < out.size()) {
            ssize_t n = read(fd, &out[got], out.size() - got);
            // read() may return less than asked, hence the loop; 0 means the file got shorter
            // since fstat, and that counts as failure.
            ok = n > 0;
            if (ok) got += static_cast<size_t>(n);
        }
    }
    close(fd);
    return ok;
}
}  // namespace

void serveStaticFile(const std::string& publicDir, const http::Request& req, http::Response& res) {
    res.status = 404;
    if ((req.method != "GET" && req.method != "HEAD") || publicDir.empty() || !isSafePath(req.path)) return;
    std::string path = publicDir + req.path;
    // Appended before the type is looked up, so a folder answers as HTML.
    if (path.back() == '/') path += "index.html";
    std::string content;
    if (!readRegularFile(path, content)) return;
    res.status = 200;
    res.set_content(std::move(content), contentTypeOf(path));
    res.set_header("Accept-Ranges", "bytes");
}

}  // namespace service
