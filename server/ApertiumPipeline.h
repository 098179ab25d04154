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
    void stop();
    bool isRunning() const;
    // How many times the pipeline was started (tests watch restarts with it).
    int starts() const;

private:
    bool start(std::string& error);
    void kill();
    EngineResult exchange(const std::string& chunk);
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
