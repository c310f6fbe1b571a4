// The service on SQLite when its data folder fails it: a disk that fills up under it, and a second service started
// on the same folder.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "running_service.h"

namespace qv::test {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::Not;

// A small filesystem of the test's own, a tmpfs mounted over a folder (the tests run as root), unmounted with this
// object; `Fill` takes all the room that is left in it, and `Free` gives it back.
class SmallDisk {
public:
    SmallDisk(std::string folder, int mebibytes) : _folder(std::move(folder)) {
        std::filesystem::create_directories(_folder);
        const std::string size = "size=" + std::to_string(mebibytes) + "m";
        _mounted = mount("tmpfs", _folder.c_str(), "tmpfs", 0, size.c_str()) == 0;
        if (!_mounted) ADD_FAILURE() << "a tmpfs cannot be mounted at " << _folder << ": " << std::strerror(errno);
    }
    ~SmallDisk() {
        if (_mounted) umount2(_folder.c_str(), MNT_DETACH);
    }

    const std::string& Path() const { return _folder; }
    bool Mounted() const { return _mounted; }
    // Never outside the small filesystem, which would fill the machine's own disk.
    void Fill() {
        if (!_mounted) return;
        std::ofstream filler(Filler(), std::ios::binary);
        const std::string chunk(4096, 'f');
        while (filler.write(chunk.data(), chunk.size())) filler.flush();
    }
    void Free() { std::filesystem::remove(Filler()); }

private:
    std::string Filler() const { return _folder + "/filler"; }

    std::string _folder;
    bool _mounted = false;
};

int CountLines(const std::string& path, const std::string& part) {
    std::ifstream file(path);
    int count = 0;
    for (std::string line; std::getline(file, line);) count += line.find(part) != std::string::npos;
    return count;
}

Json Step(int step) { return Json::Object({{"Data", Json::Object({{"tutorialStep", std::to_string(step)}})}}); }

// Writes fail as long as the disk is full, which the health check tells, and the log says so once a second rather
// than once a call; reads go on, and once there is room again writes do too, with nothing lost.
TEST(FullDiskTest, AStoreThatCannotWriteIsToldOnceASecond) {
    TempFolder folder;
    SmallDisk disk(folder.Path() + "/disk", 8);
    ASSERT_TRUE(disk.Mounted());
    const std::string errors = folder.Path() + "/errors.log";
    ServiceProcess service({disk.Path() + "/data", "", {"--account-rate", "0"}, errors});
    ServiceHttp http(service.Port());
    const std::string ticket = http.SignInGuest("guest_00112233445566aa").ticket;
    ASSERT_TRUE(http.Post("/v1/user-data/update", Step(1), ticket).Ok());
    ASSERT_EQ(http.Get("/healthz").status, 200);

    disk.Fill();
    const Clock::time_point full = Clock::now();
    int refused = 0;
    for (int call = 0; call < 300; ++call) {
        refused += http.Post("/v1/user-data/update", Step(100 + call), ticket).status == 503;
    }
    const ServiceReply health = http.Get("/healthz");
    EXPECT_EQ(health.status, 503);
    EXPECT_THAT(health.text, HasSubstr("The store cannot write"));
    EXPECT_THAT(http.Get("/metrics").text, HasSubstr("\nquorvane_store_writable 0\n"));
    const ServiceReply read = http.Post("/v1/user-data/get", Json::Object(), ticket);
    EXPECT_TRUE(read.Ok()) << read.text;
    const double seconds = std::chrono::duration<double>(Clock::now() - full).count();
    EXPECT_EQ(refused, 300);
    EXPECT_LE(CountLines(errors, "failed to commit"), 2 + static_cast<int>(seconds));

    disk.Free();
    const Clock::time_point freed = Clock::now();
    while (http.Get("/healthz").status != 200 && Clock::now() - freed < 10s) std::this_thread::sleep_for(100ms);
    EXPECT_LT(Clock::now() - freed, 3s) << "the health check did not see the room come back";
    EXPECT_THAT(http.Get("/metrics").text, HasSubstr("\nquorvane_store_writable 1\n"));
    ASSERT_TRUE(http.Post("/v1/user-data/update", Step(2), ticket).Ok());
    service.Restart();
    ServiceHttp after(service.Port());
    const std::string again = after.SignInGuest("guest_00112233445566aa").ticket;
    EXPECT_EQ(after.Post("/v1/user-data/get", Json::Object(), again).body["Data"]["tutorialStep"]["Value"].AsString(),
              "2");
}

// A refusal at the start whose error stream cannot be written (/dev/full, a full disk holding the log) loses its line
// and still ends with its status, where the write once threw out of the refusal and aborted the start.
TEST(FullDiskTest, ARefusedStartWithAnUnwritableErrorStreamEndsWithItsStatus) {
    EXPECT_EQ(ServiceProcess::RunToEnd({"--bogus"}, nullptr, "/dev/full"), 2);

    TempFolder folder;
    SmallDisk disk(folder.Path() + "/disk", 1);
    ASSERT_TRUE(disk.Mounted());
    disk.Fill();
    const std::vector<std::string> start = {"--port", "0", "--data-dir", disk.Path() + "/data"};
    EXPECT_EQ(ServiceProcess::RunToEnd(start, nullptr, disk.Path() + "/errors.log"), 1);
    std::string output;
    EXPECT_EQ(ServiceProcess::RunToEnd(start, &output), 1);
    EXPECT_THAT(output, HasSubstr("cannot be written: No space left on device"));
}

// One service at a time on a data folder: a second is refused with the reason, the first serves on, even once the
// note that names it is deleted, and a service killed with its folder still locked leaves no lock behind.
TEST(SharedDataFolderTest, ASecondServiceOnTheFolderIsRefused) {
    TempFolder folder;
    ServiceProcess first({folder.Path(), ""});
    ServiceHttp http(first.Port());
    const std::string ticket = http.SignInGuest("guest_00112233445566aa").ticket;

    std::string output;
    // On the first's port too, so that without the lock the second fails only to listen, and the test ends.
    const int status =
        ServiceProcess::RunToEnd({"--port", std::to_string(first.Port()), "--data-dir", folder.Path()}, &output);
    EXPECT_EQ(status, 1);
    EXPECT_THAT(output, HasSubstr("another service (process " + std::to_string(first.Pid()) +
                                  ") already serves the data folder " + folder.Path()));
    EXPECT_TRUE(http.Post("/v1/time", Json::Object(), ticket).Ok());

    // A tidy-up of the folder's files does not let a second one in: the lock is on the folder.
    std::filesystem::remove(folder.Path() + "/quorvane.db.lock");
    output.clear();
    EXPECT_EQ(ServiceProcess::RunToEnd({"--port", std::to_string(first.Port()), "--data-dir", folder.Path()}, &output),
              1);
    EXPECT_THAT(output, HasSubstr("already serves the data folder " + folder.Path()));

    first.Restart();  // killed with SIGKILL first
    ASSERT_TRUE(first.IsRunning());
    EXPECT_TRUE(ServiceHttp(first.Port()).Post("/v1/time", Json::Object(), ticket).Ok());
}

// Older builds lock the note beside the database rather than the folder: each build refuses to start beside the
// other, and says why.
TEST(SharedDataFolderTest, AnOlderBuildsLockKeepsItOffAndItsOwnKeepsAnOlderBuildOff) {
    TempFolder folder;
    ServiceProcess({folder.Path(), ""}).Terminate();  // the folder has served a store
    const std::string note = folder.Path() + "/quorvane.db.lock";
    {
        // An older build serving the folder: its lock on the note, its process in it.
        const int older = open(note.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(older, 0);
        ASSERT_EQ(flock(older, LOCK_EX | LOCK_NB), 0);
        ASSERT_EQ(ftruncate(older, 0), 0);
        ASSERT_EQ(pwrite(older, "4242\n", 5, 0), 5);
        std::string output;
        EXPECT_EQ(ServiceProcess::RunToEnd({"--port", "0", "--data-dir", folder.Path()}, &output), 1);
        EXPECT_THAT(output, HasSubstr("another service (process 4242) already serves the data folder " + folder.Path() +
                                      " (it holds the lock on " + note + ", as older builds do)"));
        close(older);
    }
    ServiceProcess newer({folder.Path(), ""});
    ServiceHttp http(newer.Port());
    EXPECT_EQ(http.Get("/healthz").status, 200);
    const int older = open(note.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(older, 0);
    EXPECT_NE(flock(older, LOCK_EX | LOCK_NB), 0) << "an older build would start beside it";
    close(older);
}

// The note deleted beneath the running service (a tidy-up of the folder's files), once and again, is made again,
// locked and naming it, by the next check of its store: an older build, which locks the note alone, stays off.
TEST(SharedDataFolderTest, ItsNoteDeletedBeneathItIsMadeAndLockedAgain) {
    TempFolder folder;
    ServiceProcess running({folder.Path(), ""});
    ServiceHttp http(running.Port());
    const std::string note = folder.Path() + "/quorvane.db.lock";
    for (int deletion = 0; deletion < 2; ++deletion) {
        std::filesystem::remove(note);
        EXPECT_EQ(http.Get("/healthz").status, 200);  // answered by a check begun for it
        const int older = open(note.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(older, 0) << "the note was not made again";
        EXPECT_NE(flock(older, LOCK_EX | LOCK_NB), 0) << "an older build would start beside it";
        close(older);
        EXPECT_EQ(FileText(note), std::to_string(running.Pid()) + "\n");
    }
}

// A folder that served a PostgreSQL store keeps the mail's files and no database: a start on SQLite there says so,
// and how to start either store, rather than ask for a backup of a database that never was. Without the note of an
// older build's start, it says what such a folder may be.
TEST(PostgresFolderTest, AStartOnSqliteTellsThatTheFolderServedPostgres) {
    TempFolder folder;
    std::filesystem::create_directory(folder.Path() + "/outbox");
    std::ofstream(folder.Path() + "/mail_keeper") << "keeper-00112233\n";
    std::string output;
    EXPECT_EQ(ServiceProcess::RunToEnd({"--port", "0", "--data-dir", folder.Path()}, &output), 1);
    EXPECT_THAT(output, HasSubstr("if the folder served a PostgreSQL store, start with its --database again"));

    std::ofstream(folder.Path() + "/postgresql_store") << "user=keeper dbname=quorvane host=db.example port=5432\n";
    output.clear();
    EXPECT_EQ(ServiceProcess::RunToEnd({"--port", "0", "--data-dir", folder.Path()}, &output), 1);
    EXPECT_THAT(output, HasSubstr("the data folder " + folder.Path() +
                                  " served a PostgreSQL store (user=keeper dbname=quorvane host=db.example port=5432) "
                                  "and holds no SQLite database: to serve that store, start with --database"));
    EXPECT_THAT(output, Not(HasSubstr("restore")));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/quorvane.db"));
}

}  // namespace
}  // namespace qv::test
