// quilmora-service: the reference online service of the game on one machine.
#include <signal.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "protocol/TokenCipher.h"
#include "service/src/MediaCommand.h"
#include "service/src/MigrateCommand.h"
#include "service/src/QuilmoraService.h"
#include "service/src/ServiceConfig.h"

namespace {
// Goes to standard output for --help and to standard error after a usage mistake. The defaults
// quoted in it are plain text, so they must be edited together with the code that sets them.
const char* kUsage =
    "usage: quilmora-service --port N --data-dir DIR [options]\n"
    "\n"
    "Serves the game's call interface (POST /rc/13/...) and the static files of the public\n"
    "folder on http://HOST:N/, keeping every account, chart, result and coin transaction in\n"
    "DIR/quilmora.db (SQLite, WAL mode) or in the PostgreSQL database of --database. One log\n"
    "line per request goes to standard error.\n"
    "\n"
    "options:\n"
    "  --port N            port to listen on (0 picks a free one and prints it)\n"
    "  --data-dir DIR      folder of the database; created when missing\n"
    "  --database URL      postgresql://USER@HOST:PORT/NAME: keep the data there instead; any\n"
    "                      number of service processes may share it (also the setting database=)\n"
    "  --host ADDR         address to listen on (default 127.0.0.1)\n"
    "  --public-dir DIR    static files: tips, pages, media (default: the source tree's service/public)\n"
    "  --maintenance       turn maintenance on (every call answers 503)\n"
    "  --force-update      turn forced update on (common status 3)\n"
    "                      (both switches are kept in the database and seen by every process)\n"
    "  --new-version TEXT  the \"new_version\" text of every reply\n"
    "  --start-coins N     coins of a new account (default 100)\n"
    "  --config FILE       settings file in the game's quilmora.conf format (name=value lines);\n"
    "                      refused_words=a,b,c replaces the words a published comment may not hold\n"
    "  --samples DIR       sample songs and charts seeded into a fresh database (default: the build's)\n"
    "  --no-samples        seed nothing\n"
    "  --help              this text\n"
    "\n"
    "quilmora-service media add|list|remove ... manages the media library (media --help).\n"
    "quilmora-service migrate ... copies an SQLite database into PostgreSQL (migrate --help).\n"
    "\n"
    "The token key is read as the game reads it: the environment variable QUILMORA_TOKEN_KEY,\n"
    "else the line token_key=... of the --config file, else the built-in key. It must be 32\n"
    "printable ASCII characters and the same as the game's.\n"
    "Tokens are accepted when made at most 300 s before and 60 s after the service's clock.\n"
    "\n"
    "Further settings of the --config file:\n"
    "  operator_secret=TEXT  the secret of the operator switch below (the switch is off without it)\n"
    "  max_body_bytes=N      largest request body accepted (default 2097152); larger ones get 413\n"
    "\n"
    "Switches while running:\n"
    "  curl -d secret=TEXT -d maintenance=1 http://127.0.0.1:N/operator/switch\n"
    "        (0 turns it off; from this machine only, with the operator_secret of the --config file)\n"
    "  curl -d secret=TEXT -d force_update=1 http://127.0.0.1:N/operator/switch\n"
    "  kill -USR1 PID   toggles maintenance;  kill -USR2 PID   toggles forced update\n"
    "  SIGINT or SIGTERM stops the service.\n";

// Reads a whole decimal number from 0 to 1000000000 and leaves `out` untouched on failure. The
// empty text needs its own test because strtol stops at its terminator just as it does after a
// good number. "12x" fails since `end` stops at the x, and a number too large for long comes back
// as LONG_MAX, which the upper bound refuses.
bool parseInt(const char* text, int& out) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < 0 || v > 1000000000) return false;
    out = static_cast<int>(v);
    return true;
}
}  // namespace

// Exit codes: 2 for a bad command line or setting, 1 when the service cannot start, 0 after --help
// or a stop by signal. The two subcommands return their own code.
int main(int argc, char** argv) {
    // Subcommands are recognised as the first argument only. The shifted argv puts the
    // subcommand's name where a program name normally stands, so its own options start at index 1.
    if (argc > 1 && std::strcmp(argv[1], "media") == 0) return service::runMediaCommand(argc - 1, argv + 1);
    if (argc > 1 && std::strcmp(argv[1], "migrate") == 0) return service::runMigrateCommand(argc - 1, argv + 1);
    service::ServiceOptions options;
    // Marks the port as not given; 0 cannot serve for that because it asks for a free port.
    options.port = -1;
    options.samplesDir = QUILMORA_SERVICE_SAMPLES;
    std::string configFile;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        // Takes the next argument as the option's value, even if it begins with dashes, and moves
        // `i` so that the loop does not read it again as an option. It exits when there is none,
        // so callers never receive null. The captures are by reference: `i` must be the loop's own
        // counter.
        auto needValue = [&]() {
            if (!value) {
                std::fprintf(stderr, "quilmora-service: %s needs a value\n%s", arg.c_str(), kUsage);
                std::exit(2);
            }
            ++i;
            return value;
        };
        // Acts as soon as the loop reaches it, so a mistake in an earlier option is still reported
        // first.
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--port") {
            // parseInt alone would let 65536 through, hence the second test.
            if (!parseInt(needValue(), options.port) || options.port > 65535) {
                std::fprintf(stderr, "quilmora-service: bad port\n");
                return 2;
            }
        } else if (arg == "--data-dir") {
            options.dataDir = needValue();
        } else if (arg == "--database") {
            options.database = needValue();
        } else if (arg == "--host") {
            options.host = needValue();
        } else if (arg == "--public-dir") {
            options.publicDir = needValue();
        } else if (arg == "--new-version") {
            options.newVersion = needValue();
        } else if (arg == "--start-coins") {
            if (!parseInt(needValue(), options.startCoins)) {
                std::fprintf(stderr, "quilmora-service: bad coin count\n");
                return 2;
            }
        } else if (arg == "--config") {
            // Just remembered here and read after the loop, so its place among the options does
            // not matter.
            configFile = needValue();
        } else if (arg == "--samples") {
            options.samplesDir = needValue();
        } else if (arg == "--no-samples") {
            options.samplesDir.clear();
        } else if (arg == "--maintenance") {
            options.maintenance = true;
        } else if (arg == "--force-update") {
            options.forceUpdate = true;
        } else {
            std::fprintf(stderr, "quilmora-service: unknown option %s\n%s", arg.c_str(), kUsage);
            return 2;
        }
    }
    // parseInt yields no negative number, so a negative port means that --port was missing. The
    // data folder is required even when --database is given.
    if (options.port < 0 || options.dataDir.empty()) {
        std::fprintf(stderr, "quilmora-service: --port and --data-dir are needed\n%s", kUsage);
        return 2;
    }
    // Stays empty without --config, and the lookups below then fall back to the environment, where
    // one is named, or to their default.
    service::ConfigValues config;
    std::string error;
    if (!configFile.empty() && !service::readConfigFile(configFile, config, error)) {
        std::fprintf(stderr, "quilmora-service: %s\n", error.c_str());
        return 2;
    }
    std::string keySource;
    options.tokenKey =
        service::configValue(config, "token_key", "QUILMORA_TOKEN_KEY", token::defaultKey(), &keySource);
    // Tokens made with another key than the game's would all be refused: say so now, naming
    // only where the key came from.
    if (!token::isValidKey(options.tokenKey)) {
        std::fprintf(stderr, "quilmora-service: the token key from %s is not 32 printable ASCII characters\n",
                     keySource.c_str());
        return 2;
    }
    // Only the file holds the operator's secret: unlike the environment, its reading can be
    // kept to the operator by its permissions.
    options.operatorSecret = service::configValue(config, "operator_secret", nullptr, "");
    // Fetched as text so that a missing setting, which reads as empty, leaves the built-in limit
    // in place.
    std::string cap = service::configValue(config, "max_body_bytes", nullptr, "");
    if (!cap.empty()) {
        int bytes = 0;
        // The accepted range is 1024 to 1000000000, the upper end coming from parseInt.
        if (!parseInt(cap.c_str(), bytes) || bytes < 1024) {
            std::fprintf(stderr, "quilmora-service: max_body_bytes must be a number of bytes, at least 1024\n");
            return 2;
        }
        options.limits.maxBodyBytes = static_cast<size_t>(bytes);
    }
    // The command line wins: the file's value is used only when --database gave nothing.
    if (options.database.empty()) options.database = service::configValue(config, "database", nullptr, "");
    // Refused comment words: comma-separated; an empty setting refuses none.
    if (config.count("refused_words")) options.refusedWords = service::parseRefusedWords(config["refused_words"]);
    // The result is not looked at because mkdir also fails when the folder already exists. Mode
    // 0700 keeps a newly made folder to its owner, and just the last part of the path is created.
    mkdir(options.dataDir.c_str(), 0700);

    // Signals are taken by this thread alone (sigwait), so the server's threads never see them.
    sigset_t signals;
    sigemptyset(&signals);
    for (int s : {SIGINT, SIGTERM, SIGUSR1, SIGUSR2}) sigaddset(&signals, s);
    // Must come before the server starts: new threads inherit the signal mask of the thread that
    // creates them. sigwait below also needs these signals blocked, or their default action would
    // end the process.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    // The options must be complete by now; nothing below changes them.
    service::QuilmoraService server(options);
    if (!server.start(error)) {
        std::fprintf(stderr, "quilmora-service: %s\n", error.c_str());
        return 1;
    }
    // Prints server.port() rather than options.port, since with --port 0 the real number is known
    // only once the server has started.
    std::printf("quilmora-service: listening on http://%s:%d/ data %s\n", options.host.c_str(), server.port(),
                options.dataDir.c_str());
    // Standard output is usually buffered in blocks when it goes to a pipe or file, so without the
    // flush a script waiting for the port would see nothing yet.
    std::fflush(stdout);
    for (;;) {
        int s = 0;
        // On failure `s` holds no signal, so the loop waits again.
        if (sigwait(&signals, &s) != 0) continue;
        if (s == SIGUSR1) {
            // Each signal flips the present state, so two in turn restore it. The log line reads
            // the state back from the server instead of assuming the change.
            server.setMaintenance(!server.maintenance());
            std::fprintf(stderr, "quilmora-service: maintenance %s\n", server.maintenance() ? "on" : "off");
        } else if (s == SIGUSR2) {
            server.setForceUpdate(!server.forceUpdate());
            std::fprintf(stderr, "quilmora-service: forced update %s\n", server.forceUpdate() ? "on" : "off");
        } else {
            // What remains of the blocked set is SIGINT and SIGTERM; both leave the loop for an
            // orderly stop.
            break;
        }
    }
    server.stop();
    return 0;
}
