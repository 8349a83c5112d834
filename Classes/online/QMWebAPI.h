#pragma once
// The client of the online service: a batch of calls, each sent as its own HTTP POST to
// QM_URLV + path, whose replies pass the common block handler and then their own callback on
// the main thread. The endpoint methods add one call each and turn replies into stored state.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/json/Json.h"
#include "protocol/ServicePaths.h"
#include "protocol/ServiceStatus.h"

class VazadeData;

// Root of the service (static files, pages), the versioned call base (QM_ROOT + "rc/13/") and
// the public web site. Set once by QMWebAPI::initBaseAddresses().
extern std::string QM_ROOT;
extern std::string QM_URLV;
extern std::string QM_URLOUT;

enum PresentType { PRESENT_AD = 0, PRESENT_SNS = 1 };

struct QMWebFunc {
    using Callback = std::function<void(std::string url, long code, Json reply, std::string parseError)>;

    std::string scheme;
    std::string param;
    Callback callback;
    // Runs instead of the callback when the reply took the application over (maintenance or a
    // forced update), so that a call can let go of what it holds while it is on its way.
    std::function<void()> abandon;

    // {"scheme": scheme, "param": param}, for the log.
    Json to_json() const;
};

class QMWebAPI : public engine::Ref {
  public:
    // An empty batch, autoreleased; it keeps itself alive until its calls are answered.
    static QMWebAPI* create();
    bool init();

    void add(const std::string& scheme, const std::string& param, QMWebFunc::Callback callback,
             std::function<void()> abandon = nullptr);
    // Sends every call; done(true) runs once, after the last reply was handled.
    void submit(std::function<void(bool)> done);
    // True when the common block took over the application (maintenance or forced update).
    bool parseCommonQM(const Json& common, int code);

    static std::string getAddUserAgent();
    // The start of a reply or chart for the log: at most kLogHeadBytes bytes, then the full size.
    static std::string logHead(const std::string& text);
    static constexpr size_t kLogHeadBytes = 256;
    static std::string urlEncode(const std::string& text);
    static std::string urlDecode(const std::string& text);

    // Reads the service addresses from the configuration: settings "service_root" and
    // "public_root", environment QUILMORA_SERVICE_ROOT and QUILMORA_PUBLIC_ROOT (the environment
    // wins), defaulting to the reference service on 127.0.0.1.
    static void initBaseAddresses();

    // Endpoints: each adds one call to this batch.
    void createAccount(const std::string& name, std::function<void(int, bool)> cb);
    void bootAccount(std::function<void(int, bool, Json)> cb);
    void begin_play(const std::string& yid, int pay, std::function<void(int, bool, int)> cb);
    void commit_coin();
    void rollback_coin();
    void bigin_upload(int pay, std::function<void(int, bool)> cb);
    void store_results(const std::string& yid, int score, int rank, std::function<void(int, bool, int)> cb);
    void evaluation_regist(const std::string& yid, int point);
    void download_youtube_vazade(const std::string& yid, std::function<void(int, VazadeData*)> cb);
    void upload_vazade(const std::string& vid, const std::string& vazadeText, int duration, int level,
                       const std::string& comment, std::function<void(int, bool, Json)> cb);
    void vazade_charge(const std::string& yid, std::function<void(int, bool, int)> cb);
    void sendAppliLinkInfo();
    void new_badge();
    // The toast path has no call; kept so that callers of the old interface still build.
    void new_toast(void* webView);
    void achievement_store(const std::string& achievementId, std::function<void(int, bool)> cb);
    void info_read(const std::string& newsId);
    void setPresent(PresentType type, std::function<void(bool)> cb);
    void changeTrendSetting(int msec);
    // Adds a resend of every pending evaluation, then of every pending result.
    void upload_miss_datas();
    // Fetches QM_ROOT + "rc/ext2/ad/js/tips.js" outside any batch; cb gets the parsed reply.
    static void getTips(std::function<void(Json)> cb);

    static void addMissResults(const std::string& yid, int score, int rank);
    static void addMissEvaluation(const std::string& yid, int point);

    // The path table, in the order of protocol::Path.
    const char* const* const paths = protocol::kPaths;

  private:
    QMWebAPI() = default;
    friend QMWebAPI* engine::createAutoreleased<QMWebAPI>();

    void handleReply(const QMWebFunc& func, long code, const std::string& body);
    // With `mayRenumber`, a result whose serial number holds another play is sent again at once
    // under a new number.
    void sendResult(const std::string& yid, int score, int rank, int serial,
                    std::function<void(int, bool, int)> cb, bool mayRenumber = true);
    void sendEvaluation(const std::string& yid, int point);
    void closeCoin(protocol::Path path);
    // A reply's time in seconds, truncated; numbers beyond the range of long clamp to it.
    static long wholeSeconds(const Json& value);

    Json log;
    std::vector<QMWebFunc> funcs;
    std::function<void(bool)> done;
    int answered = 0;
    // A reply took the application over: done does not run.
    bool abandoned = false;
};

// One byte from two hex digit characters, high digit first; other characters count as 0.
char decode_hex_to_char(char hi, char lo);
