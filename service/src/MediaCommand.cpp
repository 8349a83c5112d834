/*
 * Runs the media library from the command line: it sorts the arguments into options and plain
 * words, opens the database in the chosen data folder, and hands the work to MediaLibrary. Usage
 * mistakes return 2 before the folder or the database is touched; a failure in the work itself
 * returns 1. Items are printed to standard output as tab-separated lines with the id first, and
 * errors go to standard error, so a script can read the two apart.
 */
#include "service/src/MediaCommand.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "service/src/Database.h"
#include "service/src/MediaLibrary.h"

namespace service {

namespace {
const char* kMediaUsage =
    "usage: quilmora-service media add FILE [--title TITLE] [--id ID] [--data-dir DIR]\n"
    "       quilmora-service media list [--data-dir DIR]\n"
    "       quilmora-service media remove ID [--data-dir DIR]\n"
    "\n"
    "The media library of the service whose data is in DIR (default: $XDG_DATA_HOME/quilmora-service,\n"
    "else ~/.local/share/quilmora-service). `add` copies a song or video (Ogg, MP3, WAV, FLAC, WebM\n"
    "or MP4) into DIR/media/, probes its duration with ffprobe, makes a thumbnail with ffmpeg and\n"
    "prints the new id; charts name that id as their video id.\n";

std::string defaultDataDir() {
    // An empty XDG_DATA_HOME counts as unset, and so does an empty HOME, which leaves a path
    // relative to the current folder.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/quilmora-service";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/quilmora-service";
}

// 215045 ms gives "3:35.045". Minutes are not carried into hours, so an hour reads "60:00.000".
std::string minutes(long ms) {
    char text[32];
    std::snprintf(text, sizeof(text), "%ld:%02ld.%03ld", ms / 60000, ms / 1000 % 60, ms % 1000);
    return text;
}
}  // namespace

int runMediaCommand(int argc, char** argv) {
    std::vector<std::string> words;
    std::string dataDir = defaultDataDir();
    MediaImport import;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        // Checked ahead of the branches below, so that their argv[++i] stays inside argc.
        if ((arg == "--title" || arg == "--id" || arg == "--data-dir") && !hasValue) {
            std::fprintf(stderr, "quilmora-service media: %s needs a value\n%s", arg.c_str(), kMediaUsage);
            return 2;
        }
        if (arg == "--title") import.title = argv[++i];
        else if (arg == "--id") import.id = argv[++i];
        else if (arg == "--data-dir") dataDir = argv[++i];
        else if (arg == "--help" || arg == "-h") return std::fputs(kMediaUsage, stdout), 0;
        else words.push_back(arg);
    }
    const std::string verb = words.empty() ? "" : words[0];
    // The verb is itself one of the words: `list` stands alone, while `add` and `remove` take one
    // more. Options were already taken out, so they may stand before or after the verb.
    const size_t arguments = verb == "list" ? 1 : 2;
    if ((verb != "add" && verb != "list" && verb != "remove") || words.size() != arguments) {
        std::fprintf(stderr, "%s", kMediaUsage);
        return 2;
    }
    // The mode applies only to a folder made here; for one that exists mkdir just fails and its
    // result is not used.
    mkdir(dataDir.c_str(), 0700);
    Database db;
    std::string error;
    // The table must exist before MediaLibrary runs its first query, so prepare() follows open()
    // directly.
    if (!db.open(dataDir + "/quilmora.db", error) || !MediaLibrary::prepare(db)) {
        std::fprintf(stderr, "quilmora-service media: cannot open the database in %s: %s\n", dataDir.c_str(),
                     error.c_str());
        return 1;
    }
    MediaLibrary library(db, dataDir);
    if (verb == "add") {
        const std::optional<MediaRecord> m = library.add(words[1], import, error);
        if (!m) {
            std::fprintf(stderr, "quilmora-service media: %s: %s\n", words[1].c_str(), error.c_str());
            return 1;
        }
        std::printf("%s\t%s\t%s\t%s\n", m->id.c_str(), m->kind.c_str(), minutes(m->durationMs).c_str(),
                    m->title.c_str());
    } else if (verb == "list") {
        for (const MediaRecord& m : library.list())
            std::printf("%s\t%s\t%s\t%s\n", m.id.c_str(), m.kind.c_str(), minutes(m.durationMs).c_str(),
                        m.title.c_str());
    } else if (!library.remove(words[1])) {
        std::fprintf(stderr, "quilmora-service media: the library holds no %s\n", words[1].c_str());
        return 1;
    }
    return 0;
}

}  // namespace service
