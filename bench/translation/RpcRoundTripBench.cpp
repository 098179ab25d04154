// Round trips per second and client CPU per call of GetTranslation against a trivial loopback
// server that answers every Translate at once. The client's CPU is the calling thread's own
// (the server runs on other threads). Baselines in the same run: the codec alone (no socket),
// and a new association (connect + bind) for every call.
#include "translation/ScriptedRpcServer.h"
#include "translation/TranslationClient.h"
#include "translation/rpc/Pdu.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <sys/resource.h>

namespace {

// User plus system time of the calling thread only, which RUSAGE_THREAD gives on Linux, in
// microseconds.
double threadCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Figures {
    double seconds;
    double cpu;
};

// Measures the wall time and calling-thread CPU time of all the calls together, not per call.
template <typename Body> Figures measure(int calls, Body body) {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = threadCpuSeconds();
    for (int i = 0; i < calls; ++i)
        body(i);
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            threadCpuSeconds() - cpuStart};
}

void report(const char* name, int calls, Figures figures) {
    std::printf("%-40s %8d calls %10.0f calls/s %8.2f us client CPU/call\n", name, calls,
                calls / figures.seconds, figures.cpu * 1e6 / calls);
}

} // namespace

int main() {
    // Every Translate is answered with the same reply, so every measured call can check that it
    // got "Bonjour".
    testsupport::ScriptedRpcServer server(testsupport::translatingScript([](const auto&) {
        return TranslateReply{7, std::string("Bonjour"), 0};
    }));
    const std::string host = "127.0.0.1[" + std::to_string(server.port()) + "]";
    const std::string shortText = "Hello, how are you today?";
    const std::string longText(4094, 'x');
    int failures = 0;

    {
        const int calls = 50000;
        // A 28-byte buffer holding "Hello" followed by zeros.
        const uint8_t text[28] = {'H', 'e', 'l', 'l', 'o'};
        const auto reply = encodeTranslateResponse({7, std::string("Bonjour"), 0});
        // Each pass encodes a request PDU with call id i and decodes the same fixed reply. No
        // socket is touched, and an empty PDU or a failed decode counts as a failure.
        report("codec only (encode request, decode reply)", calls, measure(calls, [&](int i) {
                   const auto pdu = rpc::encodePdu(
                       rpc::makeRequest(uint32_t(i), 0, 1, encodeTranslateRequest({}, 2, text)));
                   if (pdu.empty() || !decodeTranslateResponse(reply, {}))
                       ++failures;
               }));
    }
    {
        CTranslationClient client;
        client.BindTranslationServer(testsupport::fixedHost(host));
        // The first call binds before timing starts, so the timed loops measure only calls on an
        // open association.
        client.GetTranslation(2, "warm up");
        const int calls = 20000;
        report("reused association, short text", calls, measure(calls, [&](int) {
                   if (client.GetTranslation(2, shortText) != "Bonjour")
                       ++failures;
               }));
        // Shows how a 4094-byte text changes the per-call cost over the same association.
        report("reused association, 4094-byte text", calls, measure(calls, [&](int) {
                   if (client.GetTranslation(2, longText) != "Bonjour")
                       ++failures;
               }));
    }
    {
        const int calls = 1000;
        report("new association per call (baseline)", calls, measure(calls, [&](int) {
                   // A new client per iteration means every call pays for connect and bind, and
                   // the client is destroyed at the end of each iteration.
                   CTranslationClient client;
                   client.BindTranslationServer(testsupport::fixedHost(host));
                   if (client.GetTranslation(2, shortText) != "Bonjour")
                       ++failures;
               }));
    }
    std::printf("failed calls: %d\n", failures);
    // The exit status is 1 when any call of any section failed.
    return failures == 0 ? 0 : 1;
}
