// quorvane-server --port N --data-dir DIR [--database postgresql://...] [--tls-cert F --tls-key F] [--bind ADDR]
//                 [--title-data FILE] [--address-rate N] [--account-rate N]
// Prints the port it listens on as one line of standard output (so that --port 0 tells which one it picked).
#include <csignal>
#include <cstdio>
#include <exception>
#include <thread>

#include "service/server.h"

namespace {

qv::service::Server* running = nullptr;

void StopOnSignal() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread([signals] {
        int signal = 0;
        sigwait(&signals, &signal);
        if (running) running->Stop();
    }).detach();
}

}  // namespace

int main(int argc, char** argv) {
    try {
        StopOnSignal();
        qv::service::Server server(qv::service::ParseServerArguments(argc, argv));
        running = &server;
        std::printf("%u\n", static_cast<unsigned>(server.Port()));
        std::fflush(stdout);
        server.Run();
        running = nullptr;
        return 0;
    } catch (const std::exception& fault) {
        std::fprintf(stderr, "quorvane-server: %s\n", fault.what());
        return 1;
    }
}
