#include "ApertiumPipeline.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

void closeFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// A write to a pipeline that just died must come back as EPIPE, not end the server.
void ignoreSigpipe() {
    static std::once_flag once;
    std::call_once(once, [] { ::signal(SIGPIPE, SIG_IGN); });
}

int remainingMs(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() < 0 ? 0 : int(left.count());
}

} // namespace

ApertiumPipeline::ApertiumPipeline(std::string shellCommand, std::chrono::milliseconds timeout)
    : command(std::move(shellCommand)), timeout(timeout) {}

ApertiumPipeline::~ApertiumPipeline() {
    stop();
}

bool ApertiumPipeline::isRunning() const {
    std::lock_guard lock(mutex);
    return pid > 0;
}

int ApertiumPipeline::starts() const {
    std::lock_guard lock(mutex);
    return startCount;
}

void ApertiumPipeline::stop() {
    std::lock_guard lock(mutex);
    kill();
}

bool ApertiumPipeline::start(std::string& error) {
    ignoreSigpipe();
    int in[2], out[2], err[2];
    if (::pipe2(in, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    if (::pipe2(out, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        ::close(in[0]);
        ::close(in[1]);
        return false;
    }
    if (::pipe2(err, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        for (int fd : {in[0], in[1], out[0], out[1]})
            ::close(fd);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A process group of its own, so that one signal stops every stage.
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
    // The stages read "$1" (generator option: no unknown-word marks) and "$2" (tagger option).
    std::vector<std::string> args{"/bin/sh", "-c", command, "apertium", "-n", ""};
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t child = -1;
    const int rc = posix_spawn(&child, "/bin/sh", &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    if (rc != 0) {
        ::close(in[1]);
        ::close(out[0]);
        ::close(err[0]);
        error = std::string("cannot start the pipeline: ") + std::strerror(rc);
        return false;
    }
    pid = child;
    reaper = std::thread([this, child] { reap(child); });
    input = in[1];
    output = out[0];
    errors = err[0];
    for (int fd : {input, output, errors})
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    ++startCount;
    return true;
}

void ApertiumPipeline::kill() {
    closeFd(input);
    closeFd(output);
    closeFd(errors);
    if (pid > 0) {
        {
            // The group outlives its collected leader while a stage still runs, so the signal
            // still reaches every stage.
            std::lock_guard lock(processMutex);
            ::kill(-pid, SIGKILL);
        }
        reaper.join();
    }
    pid = -1;
}

void ApertiumPipeline::reap(pid_t child) {
    // Wait without collecting first: until the lock is held the id stays ours, so kill() never
    // signals an id the system has handed to someone else.
    siginfo_t info{};
    while (::waitid(P_PID, id_t(child), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    std::lock_guard lock(processMutex);
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
}

EngineResult ApertiumPipeline::run(const std::string& chunk) {
    std::lock_guard lock(mutex);
    if (pid <= 0) {
        std::string error;
        if (!start(error))
            return EngineResult::failure(serverstatus::engineFailed, error);
    }
    Exchange exchange{chunk + '\0', 0, Clock::now() + timeout};
    EngineResult result = finish(exchange);
    if (result.status != 0)
        kill();
    return result;
}

bool ApertiumPipeline::send(const std::string& chunk, Exchange& exchange) {
    std::lock_guard lock(mutex);
    // Starting a pipeline takes a while: that is left to the waiting half.
    if (pid <= 0)
        return false;
    exchange = {chunk + '\0', 0, Clock::now() + timeout};
    bool failed = false;
    // What the pipe does not take now, or a write that fails, is left to receive, which
    // goes on or reports it as run would.
    writeSome(exchange, failed);
    if (failed)
        exchange.written = 0;
    return true;
}

EngineResult ApertiumPipeline::receive(Exchange& exchange) {
    std::lock_guard lock(mutex);
    if (pid <= 0)
        return EngineResult::failure(serverstatus::engineFailed, "the pipeline was stopped");
    EngineResult result = finish(exchange);
    if (result.status != 0)
        kill();
    return result;
}

void ApertiumPipeline::writeSome(Exchange& exchange, bool& failed) {
    const ssize_t n = ::write(input, exchange.bytes.data() + exchange.written,
                              exchange.bytes.size() - exchange.written);
    if (n < 0 && errno != EAGAIN && errno != EINTR)
        failed = true;
    if (n > 0)
        exchange.written += size_t(n);
}

EngineResult ApertiumPipeline::finish(Exchange& exchange) {
    std::string answer;
    bool complaint = false;
    char buffer[8192];
    for (;;) {
        pollfd fds[3] = {{output, POLLIN, 0}, {errors, POLLIN, 0}, {input, POLLOUT, 0}};
        const nfds_t count = exchange.written < exchange.bytes.size() ? 3 : 2;
        const int ready = ::poll(fds, count, remainingMs(exchange.deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return EngineResult::failure(serverstatus::engineFailed,
                                         std::string("poll: ") + std::strerror(errno));
        if (ready == 0)
            return EngineResult::failure(serverstatus::engineTimeout,
                                         "the pipeline did not answer in time");
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            const ssize_t n = ::read(errors, buffer, sizeof buffer);
            if (n > 0)
                complaint = true;
        }
        if (count == 3 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            bool failed = false;
            writeSome(exchange, failed);
            if (failed)
                return EngineResult::failure(serverstatus::engineFailed,
                                             "the pipeline stopped reading");
        }
        if (fds[0].revents & (POLLIN | POLLHUP)) {
            const ssize_t n = ::read(output, buffer, sizeof buffer);
            if (n == 0)
                return EngineResult::failure(serverstatus::engineFailed, "the pipeline ended");
            if (n > 0) {
                answer.append(buffer, size_t(n));
                const size_t end = answer.find('\0');
                if (end != std::string::npos) {
                    // Anything after the NUL, or a stage that complained, means the stages are
                    // out of step with each other: start afresh rather than trust them.
                    if (end + 1 != answer.size() || complaint)
                        return EngineResult::failure(serverstatus::engineFailed,
                                                     "the pipeline reported an error");
                    answer.resize(end);
                    return EngineResult::success(std::move(answer));
                }
            }
        }
    }
}
