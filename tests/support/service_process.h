// The built quorvane-server, started by a test on a free loopback port with a data folder of its own.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qv::test {

class ServiceProcess {
public:
    struct Options {
        std::string dataDir;
        std::string databaseUrl;               // empty: SQLite in the data folder
        std::vector<std::string> arguments;    // more options, such as {"--address-rate", "5"}
        std::string errorFile;                 // where its standard error goes (appended); empty: the test's own
        int descriptorLimit = 0;               // its limit of open files, when not 0
        int descriptorsTaken = 0;              // descriptors that it starts with open, as if something else held them
        std::vector<std::string> environment;  // "NAME=VALUE" set for it, beside the test's own
        bool hangUpIgnored = false;            // started as nohup starts it
    };

    // Starts it and waits until it listens; a failure to start fails the test and leaves Port() 0.
    explicit ServiceProcess(Options options);
    // Ends it as Terminate does, failing the test when it ends badly.
    ~ServiceProcess();
    ServiceProcess(const ServiceProcess&) = delete;

    uint16_t Port() const { return _port; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(_port); }
    bool IsRunning() const { return _pid > 0; }
    pid_t Pid() const { return _pid; }

    // As `kill -9` would: no chance to finish anything.
    void Kill();
    // Sends SIGTERM and waits for the end; answers the exit status (-1 when a signal ended it). An end that is not
    // status 0 (a crash, a race that the thread sanitizer found, a drain that ran out of time) fails the test.
    int Terminate();
    // Sends the signal without waiting (nothing when it is not running).
    void Signal(int signal);
    // Waits for an end that something else began; the same status. One that does not come within `limitSeconds` fails
    // the test and is forced with SIGKILL (-1).
    int AwaitEnd(int limitSeconds = 60);
    // Starts it again with the same options (and a new port).
    void Restart();
    // Starts it again where it listened, so that a game still running finds it there: a service that was down for a
    // while and is back.
    void RestartOnTheSamePort();

    // Runs the program with these arguments to its end and answers its exit status (-1 when a signal ended it);
    // `output` gets what it printed. With an `errorFile`, its standard error goes there (appended) instead.
    static int RunToEnd(const std::vector<std::string>& arguments, std::string* output = nullptr,
                        const std::string& errorFile = {});
    static std::string ProgramPath();

private:
    void Start(uint16_t port = 0);

    Options _options;
    pid_t _pid = -1;
    uint16_t _port = 0;
};

// The service started again on its port by a game's launch, and stopped with the launch however it ends: a launch
// plays in a process of its own, so a service that it starts is its own child, which no one else would end.
class ServiceOfThisLaunch {
public:
    explicit ServiceOfThisLaunch(ServiceProcess& service) : _service(service) { _service.RestartOnTheSamePort(); }
    ServiceOfThisLaunch(const ServiceOfThisLaunch&) = delete;
    ServiceOfThisLaunch& operator=(const ServiceOfThisLaunch&) = delete;
    ~ServiceOfThisLaunch() { _service.Kill(); }

private:
    ServiceProcess& _service;
};

}  // namespace qv::test
