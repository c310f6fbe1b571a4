// A quorvane-server that the benchmark starts, kills with SIGKILL and starts again on the same storage.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace qv::load {

struct ServiceSettings {
    std::string program;      // the built quorvane-server
    std::string dataDir;      // its data folder (the SQLite database when there is no URL)
    std::string databaseUrl;  // postgresql://... or empty
    std::string log;          // where its output goes
};

class ServiceProcess {
public:
    explicit ServiceProcess(ServiceSettings settings);
    ~ServiceProcess();
    ServiceProcess(const ServiceProcess&) = delete;

    // Starts it on a free loopback port (then on that port again) and waits until it accepts connections. Throws
    // std::runtime_error.
    void Start();
    // kill -9, and waits until it is gone.
    void Kill();
    // Its resident memory now, in bytes; 0 when it is not running.
    int64_t ResidentBytes() const;

    int Port() const { return _port; }
    bool IsRunning() const { return _pid > 0; }

private:
    ServiceSettings _settings;
    pid_t _pid = -1;
    int _port = 0;
};

}  // namespace qv::load
