#pragma once
// What a media file is: its container from the first bytes (so only the six playable kinds get
// in, whatever the file is called), then its streams and duration from ffprobe, and a thumbnail
// from ffmpeg. The tools run as child processes with their arguments passed as they are (no
// shell) and a time limit, and a file name always reaches them as a "file:" address, so no name
// can become an option or a network address.
#include <optional>
#include <string>
#include <vector>

namespace service {

struct MediaFormat {
    std::string mime;       // "audio/ogg", "video/webm", ...
    std::string extension;  // ".ogg", ".webm", ...
};

// The format the file's first bytes announce; nothing for anything else (or an unreadable file).
std::optional<MediaFormat> sniffMediaFormat(const std::string& path);

struct MediaStreams {
    bool audio = false;
    bool video = false;  // a moving picture, not a cover picture
    long durationMs = 0;
};

// The streams and duration as ffprobe reads them; nothing with `error` set when ffprobe is
// missing, fails or finds no playable stream of positive length.
std::optional<MediaStreams> probeMedia(const std::string& path, std::string& error);

// Writes a PNG thumbnail of 320 pixels' width (PNG: the game's picture loader reads only that,
// whatever the address calls it): a frame a third of the way into a video (at most
// at 5 s), or the sound's wave drawn over the service's colours for audio. False when ffmpeg is
// missing or fails.
bool makeThumbnail(const std::string& media, const MediaStreams& streams, const std::string& png);

// Runs a program (found on PATH) with its arguments and no shell, giving up after `seconds`.
// True when it exited with status 0; its standard output is kept in `out` (up to 1 MB).
bool runTool(const std::vector<std::string>& argv, double seconds, std::string* out = nullptr);

}  // namespace service
