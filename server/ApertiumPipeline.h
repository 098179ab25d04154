#pragma once

#include "ServerStatus.h"
#include "TranslationEngine.h"

#include <chrono>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>

// One running Apertium pipeline (a shell pipeline of its stages, in null-flush mode) that
// stays up between calls: a chunk ends with a NUL on the way in and its translation ends with a
// NUL on the way out. A pipeline that times out, dies, writes to its error stream or answers
// out of step is killed (its whole process group) and started again at the next call.
class ApertiumPipeline {
public:
    ApertiumPipeline(std::string shellCommand, std::chrono::milliseconds timeout);
    ~ApertiumPipeline();
    ApertiumPipeline(const ApertiumPipeline&) = delete;
    ApertiumPipeline& operator=(const ApertiumPipeline&) = delete;

    // Sends one chunk of stream text (without its NUL) and returns the stream text that comes
    // back. Thread-safe: calls are made one at a time.
    EngineResult run(const std::string& chunk);

    // The same call in two halves, for a caller that sends on one thread and waits for the
    // answer on another: send hands the chunk to the running pipeline without waiting (false,
    // and nothing sent, when it is not running); receive then finishes the call as run would.
    // A sent chunk must be received, or the pipeline stopped, before the next call.
    struct Exchange {
        std::string bytes; // the chunk and its NUL
        size_t written = 0;
        std::chrono::steady_clock::time_point deadline;
    };
    bool send(const std::string& chunk, Exchange& exchange);
    EngineResult receive(Exchange& exchange);

    void stop();
    bool isRunning() const;
    // How many times the pipeline was started (tests watch restarts with it).
    int starts() const;

private:
    bool start(std::string& error);
    void kill();
    EngineResult finish(Exchange& exchange);
    void writeSome(Exchange& exchange, bool& failed);
    void reap(pid_t child);

    const std::string command;
    const std::chrono::milliseconds timeout;
    mutable std::mutex mutex;
    pid_t pid = -1;
    int input = -1;  // the pipeline's standard input
    int output = -1; // its standard output
    int errors = -1; // its standard error
    int startCount = 0;
    // Collects the shell as soon as it ends (killed from outside, say), so it never lingers as
    // a zombie until the next call; processMutex orders that against kill().
    std::thread reaper;
    std::mutex processMutex;
};
