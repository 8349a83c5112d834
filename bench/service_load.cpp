// Load figure of the reference service: store_results and begin/commit pairs from 32 and from 128
// concurrent clients over loopback HTTP with kept-alive connections. Reports requests per second and the
// 99th percentile latency of each kind. The service runs as its own process (built beside this
// program), on a fresh data folder: SQLite by default; with QUILMORA_TEST_POSTGRES (a URL of a
// fresh server, `bash scripts/postgres.sh run build/bench/bench_service_load`) PostgreSQL, served
// by QM_LOAD_PROCESSES processes (default 1), client i speaking to process i mod N as a load
// balancer would spread them.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <mutex>
#include <string>
#include <vector>

#include "engine/json/Json.h"
#include "protocol/TokenCipher.h"

namespace {
// Accounts, one per client of the largest run.
constexpr int kClients = 128;
// The three lists are filled in main before any benchmark thread starts and are only read
// afterwards, so they need no lock.
std::vector<int> sPorts;
std::vector<std::string> sUids;
std::vector<std::string> sCharts;
std::mutex sLatencyMutex;
// Latencies in milliseconds, shared by the threads of a run and held until p99AndClear empties
// them.
std::vector<double> sLatencies;

// curl may deliver one body in several pieces, so each is appended. Returning anything but size *
// n would make curl abort the transfer.
size_t collect(char* data, size_t size, size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
}

// One client connection.
struct Connection {
    // With two processes, client 5 takes sPorts[1]. sPorts must not be empty here, since its size
    // is the divisor.
    explicit Connection(int client = 0) : port(sPorts[static_cast<size_t>(client) % sPorts.size()]) {}
    // One handle for the whole life of the object: curl keeps the connection open inside it, so
    // later posts skip the TCP handshake.
    CURL* curl = curl_easy_init();
    int port;
    ~Connection() { curl_easy_cleanup(curl); }
    Json post(const std::string& path, const std::string& body) {
        std::string url = "http://127.0.0.1:" + std::to_string(port) + "/rc/13/" + path;
        std::string reply;
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        // curl keeps only the pointer to the body, which has to stay alive until curl_easy_perform
        // returns. Setting it also makes the request a POST.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
        // The result code is not looked at. A refused connection leaves the reply empty, and the
        // start-up probe in main counts on that parsing to null.
        curl_easy_perform(curl);
        std::string err;
        return Json::parse(reply, err);
    }
};

std::string escaped(const std::string& text) {
    char* e = curl_easy_escape(nullptr, text.c_str(), static_cast<int>(text.size()));
    std::string out = e;
    curl_free(e);
    return out;
}

// Seals the client's uid afresh with the current second for every request. The sealed text is
// escaped so that reserved characters in it cannot split the form body.
std::string uidParam(int client) {
    long now = static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count());
    return "uid=" + escaped(token::sealStamped(sUids[client], now, token::defaultKey()));
}

// Called once per thread after its timed loop, so that waiting for the lock adds nothing to a
// measured latency.
void record(std::vector<double>& mine) {
    std::lock_guard<std::mutex> lock(sLatencyMutex);
    sLatencies.insert(sLatencies.end(), mine.begin(), mine.end());
}

double p99AndClear() {
    std::lock_guard<std::mutex> lock(sLatencyMutex);
    if (sLatencies.empty()) return 0;
    std::sort(sLatencies.begin(), sLatencies.end());
    // With 200 samples the index is 198, the second largest value; with one sample it is 0.
    double p = sLatencies[std::min(sLatencies.size() - 1, sLatencies.size() * 99 / 100)];
    sLatencies.clear();
    return p;
}

// Shared by all client threads; the atomic increment gives each request its own play_serial_no.
std::atomic<int> sSerial{0};

void BM_store_results(benchmark::State& state) {
    int client = state.thread_index() % kClients;
    Connection c(client);
    std::vector<double> mine;
    for (auto _ : state) {
        // The measured time also covers sealing the uid and parsing the reply, not just the HTTP
        // exchange.
        auto t0 = std::chrono::steady_clock::now();
        Json r = c.post("account.json/store_results/", uidParam(client) + "&yid=" + sCharts[client] + "&score=" +
                                                           std::to_string(sSerial % 100000) + "&rank=5&play_serial_no=" +
                                                           std::to_string(sSerial++));
        mine.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        if (r["stat"].int_value() != 1) state.SkipWithError("store_results failed");
    }
    record(mine);
    // Each thread counts its own iterations; the library sums them over the threads and divides by
    // the elapsed time.
    state.counters["requests_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_begin_commit(benchmark::State& state) {
    int client = state.thread_index() % kClients;
    Connection c(client);
    std::vector<double> mine;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        Json b = c.post("account.json/begin_coin_transaction_to_play/", uidParam(client) + "&yid=" + sCharts[client] + "&pay_amount=0");
        // The commit needs the transaction_id from the reply to begin, so the two run in sequence
        // and one latency sample covers the pair.
        Json r = c.post("account.json/commit_coin_transaction/",
                        uidParam(client) + "&transaction_id=" + b["transaction_id"].string_value());
        mine.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        if (b["stat"].int_value() != 1 || r["stat"].int_value() != 1) state.SkipWithError("begin/commit failed");
    }
    record(mine);
    state.counters["pairs_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The p99 of the benchmark that just ran, as its own line.
void BM_p99_of_previous(benchmark::State& state) {
    // There is nothing to time here, but the library expects the loop to be run through.
    for (auto _ : state) {
    }
    state.counters["p99_ms"] = p99AndClear();
}

// Builds the path from this program's own location, so the working directory does not matter:
// /b/bench/x gives /b/bench/../service/quilmora-service.
std::string serviceBinary() {
    char self[PATH_MAX] = {};
    // readlink adds no terminating zero, so the string is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    std::string dir = std::string(self, n > 0 ? n : 0);
    dir = dir.substr(0, dir.rfind('/'));
    return dir + "/../service/quilmora-service";
}
}  // namespace

// Every client plays its own chart, which is free, so its transactions never run out of coins.
int main(int argc, char** argv) {
    // Done before any handle or thread exists, because curl's global set-up is not thread-safe in
    // general.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    char dir[] = "/tmp/qm_load_XXXXXX";
    if (!mkdtemp(dir)) return 1;
    const char* url = std::getenv("QUILMORA_TEST_POSTGRES");
    std::string database = url ? url : "";
    const char* processesText = std::getenv("QM_LOAD_PROCESSES");
    // SQLite gets one process whatever the variable says; text that is not a number reads as 0 and
    // is raised to 1.
    int processes = database.empty() || !processesText ? 1 : std::max(1, std::atoi(processesText));
    std::printf("service load: %s, %d process(es)\n", database.empty() ? "SQLite" : "PostgreSQL", processes);
    // Flushed before the fork, or the child would inherit the buffered line and could print it
    // again.
    std::fflush(stdout);
    std::vector<pid_t> services;
    for (int p = 0; p < processes; ++p) {
        // Ports lie in 20000 to 39999: pid 3000 gives 21000 for the first process and 21001 for
        // the second.
        sPorts.push_back(20000 + (getpid() * 7 + p) % 20000);
        pid_t service = fork();
        if (service == 0) {
            freopen("/dev/null", "w", stderr);
            freopen("/dev/null", "w", stdout);
            std::string port = std::to_string(sPorts.back());
            if (database.empty()) {
                execl(serviceBinary().c_str(), "quilmora-service", "--port", port.c_str(), "--data-dir", dir,
                      static_cast<char*>(nullptr));
            } else {
                execl(serviceBinary().c_str(), "quilmora-service", "--port", port.c_str(), "--data-dir", dir,
                      "--database", database.c_str(), "--no-samples", static_cast<char*>(nullptr));
            }
            // Reached only when execl fails. _exit leaves out the exit handlers and stdio buffers
            // copied from the parent.
            _exit(127);
        }
        services.push_back(service);
        // One at a time, so that the processes do not race for the first schema creation.
        Connection probe(p);
        // Polls until the new process answers with JSON, for up to 200 tries 20 ms apart. The
        // accounts made here are not used later.
        for (int i = 0; i < 200 && probe.post("account.json/create/", "username=load").is_null(); ++i) usleep(20000);
    }
    Connection setup;
    for (int i = 0; i < kClients; ++i) sUids.push_back(setup.post("account.json/create/", "username=load")["uid"].string_value());
    for (int i = 0; i < kClients; ++i) {
        // %2c is an already escaped comma, so the chart data arrives as 1,1000,384,0.
        Json up = setup.post("vazade.json/upload_youtube_vazade/",
                             uidParam(i) + "&vid=v1&vazade_data=1%2c1000%2c384%2c0&vazade_duration=60&vazade_level=10&comment=c");
        sCharts.push_back(up["yid"].string_value());
    }

    // Order matters: each p99 entry must directly follow its load run, as it reads and clears the
    // latencies that run left. It has a single iteration because a second call would find the list
    // empty and report 0.
    for (int clients : {32, 128}) {
        std::string n = std::to_string(clients) + "clients";
        benchmark::RegisterBenchmark(("store_results/" + n).c_str(), BM_store_results)
            ->Threads(clients)
            ->UseRealTime()
            ->MinTime(3);
        benchmark::RegisterBenchmark(("store_results/" + n + "/p99").c_str(), BM_p99_of_previous)->Iterations(1);
        benchmark::RegisterBenchmark(("begin_commit/" + n).c_str(), BM_begin_commit)->Threads(clients)->UseRealTime()->MinTime(2);
        benchmark::RegisterBenchmark(("begin_commit/" + n + "/p99").c_str(), BM_p99_of_previous)->Iterations(1);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (pid_t service : services) {
        kill(service, SIGTERM);
        // Waits for the process to end before the data folder it writes to is removed.
        waitpid(service, nullptr, 0);
    }
    std::string cmd = std::string("rm -rf ") + dir;
    return system(cmd.c_str()) == 0 ? 0 : 1;
}
