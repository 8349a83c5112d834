// The service reads its token key the way the game does: environment, then the configuration
// file given with --config, then the built-in key. Checked on the real program.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>

#include "engine/json/Json.h"
#include "protocol/TokenCipher.h"
#include "service/src/ServiceConfig.h"

namespace {

// Six lines leave two entries: the comment, the blank line and the line without an equals sign are
// skipped. Spaces around key and value are cut, a trailing \r too, and a repeated key keeps its
// last value, so token_key goes from "abc" to "last".
TEST(ServiceConfig, FileLinesAndTheEnvironmentInTheGamesOrder) {
    service::ConfigValues values =
        service::parseConfig("# comment\n\n token_key = abc \nother=1\nno equals sign\ntoken_key=last\r\n");
    EXPECT_EQ(values.size(), 2u);
    EXPECT_EQ(values["token_key"], "last");
    EXPECT_EQ(values["other"], "1");

    std::string source;
    // The environment wins over the file, so a value inherited from the shell would make the first
    // lookups fail.
    unsetenv("QM_TEST_KEY");
    EXPECT_EQ(service::configValue(values, "token_key", "QM_TEST_KEY", "built-in", &source), "last");
    EXPECT_NE(source.find("configuration file"), std::string::npos);
    EXPECT_EQ(service::configValue(values, "missing", "QM_TEST_KEY", "built-in", &source), "built-in");
    setenv("QM_TEST_KEY", "", 1);
    EXPECT_EQ(service::configValue(values, "token_key", "QM_TEST_KEY", "built-in"), "last")
        << "empty means unset";
    setenv("QM_TEST_KEY", "from-env", 1);
    EXPECT_EQ(service::configValue(values, "token_key", "QM_TEST_KEY", "built-in", &source), "from-env");
    EXPECT_NE(source.find("QM_TEST_KEY"), std::string::npos);
    unsetenv("QM_TEST_KEY");

    std::string error;
    EXPECT_FALSE(service::readConfigFile("/nonexistent/quilmora.conf", values, error));
    EXPECT_NE(error.find("/nonexistent/quilmora.conf"), std::string::npos);
}

// Port 0, left by the zeroed address, lets the system choose; getsockname reads the choice back.
// The socket is closed so that the program can bind the same number.
int freePort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    socklen_t len = sizeof(a);
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

// The real program on a free port with a configuration file.
class ServiceProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        char dir[] = "/tmp/qm_service_conf_XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        mDir = dir;
        mConfig = mDir + "/quilmora.conf";
        // The child inherits this environment, and a key left in it would override the
        // configuration file under test.
        unsetenv("QUILMORA_TOKEN_KEY");
    }
    void TearDown() override {
        // The program must have ended before its data directory, which lies under mDir, is
        // removed.
        stop();
        unsetenv("QUILMORA_TOKEN_KEY");
        std::string cmd = "rm -rf " + mDir;
        ASSERT_EQ(system(cmd.c_str()), 0);
    }
    // Starts the program; true once it accepts calls, false when it ended (exit code and
    // standard error kept).
    bool start(const std::string& configText, int port = 0) {
        // The temporary stream closes at the end of this statement, so the text is written out
        // before the child reads it.
        std::ofstream(mConfig) << configText;
        mPort = port ? port : freePort();
        mPid = fork();
        if (mPid == 0) {
            // O_TRUNC drops the messages of an earlier start in the same test, so mStderr holds
            // only this run.
            int err = open((mDir + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(err, 2);
            int out = open("/dev/null", O_WRONLY);
            dup2(out, 1);
            std::string port = std::to_string(mPort);
            std::string data = mDir + "/data";
            execl(QUILMORA_SERVICE_BINARY, "quilmora-service", "--port", port.c_str(), "--data-dir",
                  data.c_str(), "--config", mConfig.c_str(), static_cast<char*>(nullptr));
            // Reached only when execl fails. _exit skips the exit handlers and buffers copied from
            // the test process; the parent sees code 127.
            _exit(127);
        }
        // With a port given, an exit is awaited: the test knows that port is taken.
        for (int i = 0; i < 500; ++i) {
            int status = 0;
            // WNOHANG returns 0 while the program runs. Once it has ended this call also reaps it,
            // so mPid is cleared to keep stop() from signalling a number the system may reuse.
            if (waitpid(mPid, &status, WNOHANG) == mPid) {
                mPid = 0;
                mExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                std::ifstream err(mDir + "/stderr");
                mStderr.assign(std::istreambuf_iterator<char>(err), {});
                return false;
            }
            // Any HTTP reply counts as ready, whatever its status. With a given port the first
            // service would answer instead, so it is not asked.
            if (!port && httplib::Client("127.0.0.1", mPort).Get("/")) return true;
            usleep(10000);
        }
        // After about five seconds (500 waits of 10 ms) the program still runs; mPid is kept so
        // that stop() can end it.
        return false;
    }
    void stop() {
        if (mPid > 0) {
            kill(mPid, SIGTERM);
            // Waiting for the exit frees the port and the data directory before the next start().
            waitpid(mPid, nullptr, 0);
            mPid = 0;
        }
    }
    // The "stat" of a boot whose token was sealed with `key`.
    int bootWith(const std::string& key) {
        httplib::Client client("127.0.0.1", mPort);
        auto created = client.Post("/rc/13/account.json/create/", httplib::Params{{"username", "kim"}});
        if (!created) return -1;
        std::string err;
        std::string uid = Json::parse(created->body, err)["uid"].string_value();
        // The program checks the token against the real clock, so the stamp is taken from it too.
        long now = static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(
                                         std::chrono::system_clock::now().time_since_epoch())
                                         .count());
        auto boot = client.Post("/rc/13/account.json/boot/",
                                httplib::Params{{"uid", token::sealStamped(uid, now, key)}});
        return boot ? Json::parse(boot->body, err)["stat"].int_value() : -1;
    }

    std::string mDir, mConfig, mStderr;
    int mPort = 0;
    int mExitCode = 0;
    pid_t mPid = 0;
};

const std::string kFileKey = "fileKey-0123456789abcdefghijklmn";
const std::string kEnvKey = "envKey-0123456789abcdefghijklmno";

TEST_F(ServiceProgram, TheTokenKeyComesFromTheEnvironmentElseTheConfigFileElseTheBuiltInKey) {
    ASSERT_EQ(kFileKey.size(), 32u);
    ASSERT_EQ(kEnvKey.size(), 32u);
    ASSERT_TRUE(start("token_key = " + kFileKey + "\n")) << mStderr;
    EXPECT_EQ(bootWith(kFileKey), 1);
    EXPECT_NE(bootWith(token::defaultKey()), 1);
    stop();

    // Set before start(), because the child takes its environment at the fork.
    setenv("QUILMORA_TOKEN_KEY", kEnvKey.c_str(), 1);
    ASSERT_TRUE(start("token_key = " + kFileKey + "\n")) << mStderr;
    EXPECT_EQ(bootWith(kEnvKey), 1);
    EXPECT_NE(bootWith(kFileKey), 1);
    stop();

    unsetenv("QUILMORA_TOKEN_KEY");
    ASSERT_TRUE(start("# no key here\n")) << mStderr;
    EXPECT_EQ(bootWith(token::defaultKey()), 1);
}

TEST_F(ServiceProgram, AMalformedKeyStopsTheStartWithoutShowingIt) {
    EXPECT_FALSE(start("token_key=short-secret\n"));
    // A malformed key ends the program with code 2, a taken port with code 1.
    EXPECT_EQ(mExitCode, 2);
    EXPECT_NE(mStderr.find("configuration file"), std::string::npos) << mStderr;
    EXPECT_EQ(mStderr.find("short-secret"), std::string::npos) << mStderr;
}

TEST_F(ServiceProgram, ASecondServiceOnATakenPortStopsWithAClearMessage) {
    ASSERT_TRUE(start("")) << mStderr;
    pid_t first = mPid;
    int port = mPort;
    // start() tracks one process in mPid. The first is set aside here and given back at the end,
    // so that TearDown stops it.
    mPid = 0;
    EXPECT_FALSE(start("", port));
    EXPECT_EQ(mExitCode, 1);
    EXPECT_NE(mStderr.find("already in use"), std::string::npos) << mStderr;
    // The first one still answers.
    EXPECT_TRUE(httplib::Client("127.0.0.1", port).Get("/"));
    mPid = first;
}

TEST_F(ServiceProgram, TheOperatorSwitchTakesItsSecretFromTheConfigFile) {
    auto flip = [this](const char* secret) {
        httplib::Params params{{"maintenance", "1"}};
        if (secret) params.emplace("secret", secret);
        auto res = httplib::Client("127.0.0.1", mPort).Post("/operator/switch", params);
        return res ? res->status : -1;
    };
    ASSERT_TRUE(start("# no operator secret\n")) << mStderr;
    EXPECT_EQ(flip(nullptr), 403);
    // Without a configured secret the switch stays shut: an empty secret does not match the absent
    // one.
    EXPECT_EQ(flip(""), 403);
    stop();
    ASSERT_TRUE(start("operator_secret = long and hard to guess\n")) << mStderr;
    EXPECT_EQ(flip(nullptr), 403);
    EXPECT_EQ(flip("long and hard"), 403);
    EXPECT_EQ(flip("long and hard to guess"), 200);
    EXPECT_EQ(bootWith(token::defaultKey()), 0) << "maintenance is on";
}

}  // namespace
