/*
 * Tells what a media file is and draws its thumbnail. The format comes from the file's first bytes
 * alone; the streams, duration and pictures come from ffprobe and ffmpeg, both started through
 * runTool(), which collects standard output and kills a tool that is still writing or silent at
 * the deadline. The streams found by the probe later decide which kind of thumbnail is drawn. No
 * state is kept between calls.
 */
#include "service/src/MediaProbe.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "engine/json/Json.h"

extern char** environ;

namespace service {

namespace {
constexpr size_t kMaxToolOutput = 1u << 20;

// False when the text is too short, so callers need not check the length of a small file first.
bool startsWith(const std::string& bytes, size_t at, const char* magic, size_t length) {
    return bytes.size() >= at + length && std::memcmp(bytes.data() + at, magic, length) == 0;
}

// A file name as the tools must read it: an absolute "file:" address.
std::string fileAddress(const std::string& path) {
    // realpath() returns memory that must be freed. It gives null for a path it cannot resolve;
    // the path is then used as given, and freeing null does nothing.
    char* resolved = realpath(path.c_str(), nullptr);
    std::string full = resolved ? resolved : path;
    std::free(resolved);
    return "file:" + full;
}
}  // namespace

std::optional<MediaFormat> sniffMediaFormat(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string head(4096, '\0');
    in.read(&head[0], std::streamsize(head.size()));
    // A file shorter than 4096 bytes leaves just what was read; an unreadable one leaves nothing,
    // which matches no format.
    head.resize(size_t(in.gcount()));
    // RIFF also wraps other kinds of file, so the type at byte 8 has to say WAVE.
    if (startsWith(head, 0, "RIFF", 4) && startsWith(head, 8, "WAVE", 4)) return MediaFormat{"audio/wav", ".wav"};
    if (startsWith(head, 0, "fLaC", 4)) return MediaFormat{"audio/flac", ".flac"};
    if (startsWith(head, 0, "OggS", 4)) {
        // The first page names the first stream's codec: Theora is a video.
        const bool theora = head.find("\x80theora") != std::string::npos;
        return theora ? MediaFormat{"video/ogg", ".ogv"} : MediaFormat{"audio/ogg", ".ogg"};
    }
    if (startsWith(head, 0, "\x1a\x45\xdf\xa3", 4)) return MediaFormat{"video/webm", ".webm"};
    if (startsWith(head, 4, "ftyp", 4)) return MediaFormat{"video/mp4", ".mp4"};
    // MP3: an ID3 tag, or straight away an MPEG audio frame header (11 sync bits, layer III).
    if (startsWith(head, 0, "ID3", 3)) return MediaFormat{"audio/mpeg", ".mp3"};
    // The mask keeps the last three sync bits and the two layer bits. 0xfb gives 0xe2 and passes;
    // 0xf1, as in an AAC stream, gives 0xe0 and does not. The casts matter because char may be
    // signed.
    if (head.size() >= 2 && uint8_t(head[0]) == 0xff && (uint8_t(head[1]) & 0xe6) == 0xe2)
        return MediaFormat{"audio/mpeg", ".mp3"};
    return std::nullopt;
}

bool runTool(const std::vector<std::string>& argv, double seconds, std::string* out) {
    int pipeFds[2];
    // Close-on-exec keeps both pipe ends out of the tool, and out of tools that other threads
    // start meanwhile. The copy made on descriptor 1 does not carry the flag, so it survives.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    // With an empty standard input, a tool cannot wait for keys or take the service's own input.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::vector<char*> args;
    // These pointers reach into argv's strings, which must stay unchanged until the spawn returns.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end, or the read below would never see the end of the output.
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return false;
    }
    // One deadline covers all the reading; output that trickles in does not extend it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::string output;
    bool timedOut = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{pipeFds[0], POLLIN, 0};
        // Zero is a timeout and a negative result an error such as a signal; both go back to the
        // top, where the time left is worked out again.
        if (poll(&p, 1, int(left.count())) <= 0) continue;
        char buffer[8192];
        const ssize_t n = read(pipeFds[0], buffer, sizeof(buffer));
        if (n <= 0) break;
        // Past the cap the output is still read but dropped, so the tool does not block on a full
        // pipe.
        if (output.size() < kMaxToolOutput) output.append(buffer, size_t(n));
    }
    close(pipeFds[0]);
    if (timedOut) kill(pid, SIGKILL);
    int status = 0;
    // The child is reaped after a kill too, so no zombie is left; a signal merely restarts the
    // wait.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (out) *out = std::move(output);
    return !timedOut && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::optional<MediaStreams> probeMedia(const std::string& path, std::string& error) {
    std::string text;
    if (!runTool({"ffprobe", "-v", "error", "-show_entries", "format=duration:stream=codec_type:stream_disposition=attached_pic",
                  "-of", "json", fileAddress(path)},
                 30, &text)) {
        error = "ffprobe (package ffmpeg) cannot read the file";
        return std::nullopt;
    }
    std::string parseError;
    const Json probe = Json::parse(text, parseError);
    MediaStreams streams;
    for (const Json& s : probe["streams"].array_items()) {
        const std::string& type = s["codec_type"].string_value();
        if (type == "audio") streams.audio = true;
        // Cover art in a song shows up as a video stream marked attached_pic. Skipping it keeps
        // the song audio.
        if (type == "video" && s["disposition"]["attached_pic"].int_value() == 0) streams.video = true;
    }
    const double seconds = std::strtod(probe["format"]["duration"].string_value().c_str(), nullptr);
    // ffprobe gives seconds as text: "215.045" becomes 215045. Missing or unreadable text counts
    // as 0, as does a day or more, and 0 is refused below.
    streams.durationMs = seconds > 0 && seconds < 24 * 3600 ? long(seconds * 1000 + 0.5) : 0;
    if (!streams.audio && !streams.video) {
        error = "the file holds no sound or picture stream";
        return std::nullopt;
    }
    if (streams.durationMs <= 0) {
        error = "the file's duration cannot be read";
        return std::nullopt;
    }
    return streams;
}

bool makeThumbnail(const std::string& media, const MediaStreams& streams, const std::string& png) {
    const std::string out = "file:" + png;
    if (streams.video) {
        char at[32];
        // The frame's position in seconds: a 9 s clip gives 3.000, a 60 s one 5.000 instead of 20.
        // A short clip thus never seeks past its end.
        std::snprintf(at, sizeof(at), "%.3f", std::min(5.0, streams.durationMs / 3000.0));
        return runTool({"ffmpeg", "-v", "error", "-y", "-ss", at, "-i", fileAddress(media), "-frames:v", "1", "-vf",
                        "scale=320:-2", "-c:v", "png", "-f", "image2", out},
                       30);
    }
    // The sound is mixed to one channel so that a single wave is drawn, then laid over a plain
    // 320x180 background.
    return runTool({"ffmpeg", "-v", "error", "-y", "-i", fileAddress(media), "-filter_complex",
                    "[0:a]aformat=channel_layouts=mono,showwavespic=s=320x180:colors=0x7fd8ff[w];"
                    "color=c=0x1b1740:s=320x180[bg];[bg][w]overlay=format=auto",
                    "-frames:v", "1", "-c:v", "png", "-f", "image2", out},
                   30);
}

}  // namespace service
