/*
 * Drives the preference store against real files in a temporary folder: values are set, saved and
 * closed, the files are then damaged, cut short, replaced or interrupted, and a new opening must
 * recover what it can. Two files matter throughout, prefs.sqlite with its write-ahead log, and
 * prefs.copy.sqlite, which a save also fills; a test that wants damage to show removes or spoils
 * the copy too. Bytes are edited between Close and the next Reopen, while the store does not hold
 * the files. Recovery shows in three places: the notice to the player, keys ending in .unreadable,
 * and the file set aside.
 */
#include "platform/prefs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "base/hash.h"
#include "base/random.h"
#include "platform/device.h"
#include "platform/prefs_file.h"
#include "support/temp_folder.h"
#include "support/test_log.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture for each test, so each starts in a folder of its own. The tests
// that run several rounds in one folder have to clear or supersede what the round before left.
class PrefsFileTest : public testing::Test {
protected:
    // Opening again without Close drops unsaved changes and reads the files anew, which is how
    // tests tell what was committed from what was merely set. The error is empty even after damage
    // was found: a recovery is told through the notice and the log, and does not count as a
    // failure to open.
    void Reopen() { ASSERT_EQ(Prefs::Open(folder.Path()).error, ""); }
    std::string File() const { return folder.Path() + "/prefs.sqlite"; }

    test::TempFolder folder;
};

// Letters that pack no smaller than a page each, as stored values are packed.
std::string Filler(int round, size_t size = 20'000) {
    // The generator's sequence is fixed by the standard for a given seed, so a round number is
    // enough to rebuild the text in another process or after a restart. Random letters hold about
    // 4.7 bits each, so 20,000 of them cannot pack much below 11,750 bytes, nearly three pages of
    // 4096.
    std::mt19937 chance(static_cast<unsigned>(round));
    std::string text(size, ' ');
    for (char& letter : text) letter = static_cast<char>('a' + chance() % 26);
    return text;
}

// Reports every round that it has committed on the pipe.
[[noreturn]] void WriteRoundsForEver(const std::string& folder, int pipe) {
    // Runs in a forked child until it is killed. Each round writes its number before the filler
    // and again after it, all in one Save, so a commit applied in part would show as first and
    // last differing, or as a filler from another round. It counts on from the stored round, so a
    // new writer does not repeat numbers the folder has already seen.
    Prefs::Open(folder);
    for (int round = Prefs::GetInt("first") + 1;; ++round) {
        Prefs::SetInt("first", round);
        Prefs::SetString("filler", Filler(round));
        Prefs::SetInt("last", round);
        // The number goes to the pipe after Save has succeeded, so whatever the parent reads was
        // already committed. _exit leaves without running the test framework's cleanup, which
        // belongs to the parent.
        if (!Prefs::Save() || write(pipe, &round, sizeof round) < 0) _exit(1);
    }
}

TEST_F(PrefsFileTest, KeepsWhatWasSavedWithItsTypeAndForItsOwnerOnly) {
    Reopen();
    // The length must be given: without it the string would stop at the zero byte after one
    // character instead of nine. The zero byte and the quote catch code that treats values as C
    // strings or pastes them into SQL.
    const std::string awkward("a\0'; DROP", 9);
    Prefs::SetInt("count", 3);
    Prefs::SetFloat("volume", 1);
    Prefs::SetString("text", awkward);
    ASSERT_TRUE(Prefs::Save());
    // This deletion is not saved, so the reopening must bring the count of 3 back.
    Prefs::DeleteKey("count");
    Reopen();
    EXPECT_EQ(Prefs::GetInt("count"), 3);
    EXPECT_EQ(Prefs::GetFloat("volume"), 1);
    EXPECT_EQ(Prefs::GetString("text"), awkward);
    // Asking for a text as an integer gives the caller's default and no converted number.
    EXPECT_EQ(Prefs::GetInt("text", -1), -1);
    EXPECT_EQ(fs::status(File()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(PrefsFileTest, AWriterKilledAtAnyMomentLeavesAWholeCommit) {
    // Each of the 25 kills lands at a random point up to 20 ms after the first confirmed commit,
    // and the next writer builds on the file the last one left.
    for (int kill = 0; kill < 25; ++kill) {
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        const pid_t writer = fork();
        if (writer == 0) WriteRoundsForEver(folder.Path(), pipeEnds[1]);
        // The parent must give up its own write end, or the draining loop below would wait for
        // ever: a pipe reports its end once every write end is closed, and the writer's closes
        // when it dies.
        close(pipeEnds[1]);
        int confirmed = 0;
        // Blocks until one round is committed, so there is something to check. A writer that
        // failed to save exits and closes the pipe, which makes this read return 0 and fails the
        // test.
        ASSERT_GT(read(pipeEnds[0], &confirmed, sizeof confirmed), 0);
        usleep(Random::Range(0, 20'000));
        ::kill(writer, SIGKILL);
        // Waiting until the writer is really gone comes before opening its folder, as another
        // running process would make Open refuse.
        waitpid(writer, nullptr, 0);
        while (read(pipeEnds[0], &confirmed, sizeof confirmed) > 0) continue;
        close(pipeEnds[0]);

        Reopen();
        const int round = Prefs::GetInt("first");
        // The kill can fall between the commit and its report. If the last number read is 7, the
        // file may hold round 7, or round 8 committed but not yet reported; 6 would be a lost
        // commit, and 9 would mean that 8 was saved without a report.
        EXPECT_TRUE(round == confirmed || round == confirmed + 1) << round << " after " << confirmed;
        EXPECT_EQ(Prefs::GetInt("last"), round);
        // Compared inside EXPECT_TRUE so that a mismatch does not print two texts of 20,000
        // letters.
        EXPECT_TRUE(Prefs::GetString("filler") == Filler(round));
        // Gives the folder up, so that the next writer, a different process, is not refused.
        Prefs::Close();
    }
}

TEST_F(PrefsFileTest, AFullDiskFailsTheSaveAndALaterOneCatchesUp) {
    Reopen();
    int failures = 0;
    Prefs::SaveFailed().Subscribe(kForever, [&] { ++failures; });
    // Writing past the size limit raises this signal, whose default action ends the process. With
    // it ignored the write fails with an error, as it does on a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    // No file may grow beyond 65,536 bytes, while the 500,000 random letters still need over
    // 290,000 when packed. Keeping the hard limit as it was is what allows the soft one to be
    // raised again below.
    const rlimit tight{rlim_t{64} * 1024, limit.rlim_max};
    setrlimit(RLIMIT_FSIZE, &tight);
    Prefs::SetString("big", Filler(0, 500'000));
    // The result is held back until the limit is lifted, so that the limit covers the save alone
    // and not the test's own reporting.
    const bool saved = Prefs::Save();
    setrlimit(RLIMIT_FSIZE, &limit);
    EXPECT_FALSE(saved);
    EXPECT_EQ(failures, 1);

    // Nothing is set between the two saves, so this one succeeds in substance only if the failed
    // save left the value marked as unsaved. The reopening then proves that it reached the disk.
    EXPECT_TRUE(Prefs::Save());
    Reopen();
    EXPECT_EQ(Prefs::GetString("big").size(), 500'000u);
}

TEST_F(PrefsFileTest, ACorruptFileIsSetAsideAndReported) {
    // Without SQLite's header the whole file is unreadable, not just some records. Its odd size of
    // 9000 bytes is then enough to recognise it where it was set aside.
    const std::string rubbish(9000, '?');
    std::ofstream(File()) << rubbish;
    Reopen();
    EXPECT_EQ(fs::file_size(Prefs::SetAsideFile()), rubbish.size());
    EXPECT_TRUE(test::WasLogged("could not be read"));
    // A usable new file must stand in the place of the one moved away.
    Prefs::SetInt("fresh", 1);
    EXPECT_TRUE(Prefs::Save());
}

// Reads in binary up to the end of the stream, which the empty second iterator stands for. A file
// that cannot be opened gives an empty string, so callers check that they found what they were
// looking for before editing.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The temporary stream is closed at the end of the statement, so the bytes are handed over before
// the caller opens the store. Truncation matters when the new content is shorter than the old,
// whose tail would otherwise remain.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// With no second copy to restore it from, or a damaged one, the value is kept aside and the player told.
TEST_F(PrefsFileTest, AByteChangedInsideAValueIsFoundAndTheValueKeptAside) {
    for (const bool copyDamaged : {false, true}) {
        Reopen();
        Prefs::SetString("profile", R"({"gold":12345,"gems":7})");
        Prefs::SetInt("other", 4);
        ASSERT_TRUE(Prefs::Save());
        Prefs::Close();
        // A log left beside the file could hold newer versions of its pages, and SQLite would read
        // those in place of the bytes changed here.
        fs::remove(File() + "-wal");
        std::string bytes = ReadFile(File());
        const size_t at = bytes.find("\"gold\"");
        ASSERT_NE(at, std::string::npos);
        // The result is still valid JSON of the same length, in a database whose structure is
        // intact, so the checksum stored beside the value is what can tell that it changed.
        bytes[at + 1] = 'G';
        WriteFile(File(), bytes);
        const std::string copy = folder.Path() + "/prefs.copy.sqlite";
        if (copyDamaged) {
            // The first page stays as it was, so the copy still looks like a database from its
            // header; all that followed is replaced by a single page of one repeated byte.
            WriteFile(copy, ReadFile(copy).substr(0, 4096) + std::string(4096, '\xA5'));
        } else {
            fs::remove(copy);
        }

        Reopen();
        EXPECT_FALSE(Prefs::HasKey("profile")) << copyDamaged;
        // The value is kept with its damage, capital letter included, and not repaired or emptied.
        // The neighbouring record is untouched by this.
        EXPECT_EQ(Prefs::GetString("profile.unreadable"), R"({"Gold":12345,"gems":7})") << copyDamaged;
        EXPECT_EQ(Prefs::GetInt("other"), 4);
        EXPECT_EQ(Prefs::RecoveryNotice(),
                  "Part of your save was damaged and could not be recovered. The damaged records were kept.");
        // Without this the second round would find profile.unreadable already taken, and its own
        // damaged value would go under another name.
        Prefs::DeleteAll();
        ASSERT_TRUE(Prefs::Save());
        Prefs::Close();
    }
}

// What the file holds under the key, as SQLite gives it: its type and bytes.
std::pair<std::string, std::string> StoredForm(const std::string& file, const char* key) {
    // Reads past the store, straight from the database, so the test sees how a value is encoded. A
    // key that has no row gives two empty strings. The checks here are EXPECT because a fatal
    // assertion cannot be used in a function that returns a value.
    sqlite3* database = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &database), SQLITE_OK);
    sqlite3_stmt* row = nullptr;
    sqlite3_prepare_v2(database, "SELECT typeof(value), value FROM prefs WHERE key = ?", -1, &row, nullptr);
    sqlite3_bind_text(row, 1, key, -1, SQLITE_STATIC);
    std::pair<std::string, std::string> form;
    if (sqlite3_step(row) == SQLITE_ROW) {
        form.first = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(row, 1));
        // The length is asked for after the blob, the order SQLite advises, and the bytes are
        // copied because its pointers end with the statement.
        form.second.assign(bytes, static_cast<size_t>(sqlite3_column_bytes(row, 1)));
    }
    sqlite3_finalize(row);
    sqlite3_close(database);
    return form;
}

// A text much longer than a page, of the same few keys over and over as a profile's.
std::string LongProfile() {
    // Comes to 42,221 characters. The last piece leaves a comma, which is overwritten by the
    // closing brace, so the text ends as a JSON object does.
    std::string profile = "{";
    for (int piece = 0; piece < 2'000; ++piece) profile += fmt::format(R"("g_{}":{{"level":{}}},)", piece, piece % 30);
    profile.back() = '}';
    return profile;
}

// A long text is packed in both files; a byte changed in its packed form is found as damage inside any value is.
TEST_F(PrefsFileTest, ALongTextIsStoredPackedAndDamageToItIsFound) {
    Reopen();
    const std::string profile = LongProfile();
    Prefs::SetString("profile", profile);
    Prefs::SetString("short", "under a page");
    ASSERT_TRUE(Prefs::Save());
    Prefs::Close();
    for (const char* name : {"/prefs.sqlite", "/prefs.copy.sqlite"}) {
        const auto [type, bytes] = StoredForm(folder.Path() + name, "profile");
        EXPECT_EQ(type, "blob") << name;
        // A fifth of 42,221 is 8,444 bytes, which text this repetitive stays under easily if it is
        // packed at all.
        EXPECT_LT(bytes.size(), profile.size() / 5) << name;
    }
    // The short value stays plain text, so packing depends on length.
    EXPECT_EQ(StoredForm(File(), "short").first, "text");
    Reopen();
    EXPECT_EQ(Prefs::GetString("profile"), profile);
    Prefs::Close();

    const std::string packed = StoredForm(File(), "profile").second;
    std::string bytes = ReadFile(File());
    // Only the first 64 bytes are searched for, because a value too long for its page is continued
    // on others and need not lie in one run in the file.
    const size_t at = bytes.find(packed.substr(0, 64));
    ASSERT_NE(at, std::string::npos);
    // Byte 40 is inside the 64 just found, so the change surely hits the packed value. XOR with a
    // nonzero mask alters the byte whatever it held.
    bytes[at + 40] = static_cast<char>(bytes[at + 40] ^ 0x21);
    WriteFile(File(), bytes);
    // With the copy in place the value could be restored from it, and the damage would not show
    // under the .unreadable key.
    fs::remove(folder.Path() + "/prefs.copy.sqlite");
    Reopen();
    EXPECT_FALSE(Prefs::HasKey("profile"));
    EXPECT_TRUE(Prefs::HasKey("profile.unreadable"));
    EXPECT_EQ(Prefs::GetString("short"), "under a page");
}

// Wherever a byte of a packed text's row is changed, its key, its frame's header, the packed bytes or their end, the
// text is either read whole or set aside, under its key as it now reads; never read as another text.
TEST_F(PrefsFileTest, NoByteOfAPackedTextChangedIsReadAsAnotherText) {
    Reopen();
    const std::string profile = LongProfile();
    Prefs::SetString("profile", profile);
    ASSERT_TRUE(Prefs::Save());
    Prefs::Close();
    fs::remove(folder.Path() + "/prefs.copy.sqlite");
    const std::string packed = StoredForm(File(), "profile").second;
    const std::string sound = ReadFile(File());
    const size_t at = sound.find(packed.substr(0, 64));
    ASSERT_NE(at, std::string::npos);
    std::vector<size_t> places;
    // The 32 bytes around the start of the packed value are tried one by one, from 8 before it to
    // 23 into it.
    for (size_t place = at - 8; place < at + 24; ++place) places.push_back(place);
    // The rest is sampled, running 16 past the packed length. A packed size of 6,100 gives steps
    // of 100 and 61 places. The size must be at least 61, or the step would be 0 and the loop
    // would not end.
    for (size_t place = at + 24; place < at + packed.size() + 16; place += packed.size() / 61) places.push_back(place);
    for (const size_t place : places) {
        // Each round starts from the sound bytes again, so exactly one byte is wrong at a time.
        std::string bytes = sound;
        bytes[place] = static_cast<char>(bytes[place] ^ 0x5A);
        WriteFile(File(), bytes);
        Reopen();
        if (Prefs::HasKey("profile")) {
            // The offset is printed relative to the packed value; the cast turns the wrapped
            // unsigned difference back into a negative number for the places before it.
            EXPECT_EQ(Prefs::GetString("profile"), profile) << static_cast<ptrdiff_t>(place - at);
        } else {
            // The damaged byte may belong to the key, so the name it was kept under cannot be
            // foretold and any nonempty .unreadable value counts. Damage that makes the whole file
            // unreadable is accepted too, if the file was set aside.
            const bool keptAside = std::ranges::any_of(Prefs::Keys(), [](const std::string& key) {
                return key.ends_with(".unreadable") && Prefs::GetString(key).size() > 0;
            });
            EXPECT_TRUE(keptAside || !Prefs::SetAsideFile().empty()) << static_cast<ptrdiff_t>(place - at);
        }
        Prefs::Close();
        // What this round set aside or wrote anew must not reach the next: a second copy made
        // meanwhile could supply the text, and an old file set aside could pass for a new one.
        for (const auto& entry : fs::directory_iterator(folder.Path())) {
            if (entry.path().filename() != "lock") fs::remove(entry.path());
        }
    }
}

// Files written before values were packed hold long texts as they are.
TEST_F(PrefsFileTest, ALongTextStoredPlainByAnEarlierVersionStillReads) {
    Reopen();
    // Saving one small record makes the store create the file and its table, into which the plain
    // row is then inserted by hand.
    Prefs::SetString("marker", "x");
    ASSERT_TRUE(Prefs::Save());
    Prefs::Close();
    const std::string text = Filler(3, 30'000);
    const std::string key = "profile";
    // The sum covers the key, a zero byte, a letter for the type and the text, in that order. The
    // zero byte marks where the key ends, and its view needs the explicit length to hold it at
    // all.
    const uint64_t sum = Checksum64({key, std::string_view("\0", 1), "s", text});
    std::array<uint8_t, 8> sumBytes{};
    // The sum is stored lowest byte first, whatever the machine's own order: 0x0102030405060708
    // becomes the bytes 08, 07 and so on down to 01.
    for (size_t i = 0; i < sumBytes.size(); ++i) sumBytes[i] = static_cast<uint8_t>(sum >> (8 * i));
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &database), SQLITE_OK);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(database, "INSERT INTO prefs (key, value, sum) VALUES (?, ?, ?)", -1, &insert, nullptr);
    sqlite3_bind_text(insert, 1, key.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 2, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    sqlite3_bind_blob(insert, 3, sumBytes.data(), sumBytes.size(), SQLITE_STATIC);
    EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
    sqlite3_finalize(insert);
    sqlite3_close(database);
    // The copy was made before the row was added and knows nothing of it, so it is taken out of
    // the comparison.
    fs::remove(folder.Path() + "/prefs.copy.sqlite");

    Reopen();
    EXPECT_EQ(Prefs::GetString("profile"), text);
    // Reading the text is not enough; an old plain row must not be reported as damage either.
    EXPECT_FALSE(test::WasLogged("damaged"));
}

// Files written before Checksum64 hold the first eight bytes of a SHA-256 digest beside each value.
TEST_F(PrefsFileTest, AFileWithTheEarlierChecksumsStillOpensAndItsDamageIsStillFound) {
    Reopen();
    Prefs::SetString("text", "sound");
    Prefs::SetInt("count", 3);
    Prefs::SetString("damaged", "as saved");
    ASSERT_TRUE(Prefs::Save());
    Prefs::Close();
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &database), SQLITE_OK);
    // Puts an older kind of sum beside a value already in the file. It is bound as an integer
    // taken from the digest's first eight bytes in the machine's order, where the newer sum is a
    // blob of eight bytes.
    const auto setEarlierSum = [&](const char* key, std::string_view type, std::string_view text) {
        const std::array<uint8_t, 32> digest = Sha256({key, std::string_view("\0", 1), type, text});
        int64_t sum = 0;
        std::memcpy(&sum, digest.data(), sizeof sum);
        sqlite3_stmt* update = nullptr;
        sqlite3_prepare_v2(database, "UPDATE prefs SET sum = ? WHERE key = ?", -1, &update, nullptr);
        sqlite3_bind_int64(update, 1, sum);
        sqlite3_bind_text(update, 2, key, -1, SQLITE_STATIC);
        EXPECT_EQ(sqlite3_step(update), SQLITE_DONE);
        sqlite3_finalize(update);
    };
    setEarlierSum("text", "s", "sound");
    // A number is summed as its decimal text under the type letter i, so 3 is hashed as the
    // character "3".
    setEarlierSum("count", "i", "3");
    // The sum is made from a different text, which to the reader looks the same as a value changed
    // after it was saved.
    setEarlierSum("damaged", "s", "not as saved");
    sqlite3_close(database);
    fs::remove(folder.Path() + "/prefs.copy.sqlite");

    Reopen();
    EXPECT_EQ(Prefs::GetString("text"), "sound");
    EXPECT_EQ(Prefs::GetInt("count"), 3);
    EXPECT_FALSE(Prefs::HasKey("damaged"));
    EXPECT_EQ(Prefs::GetString("damaged.unreadable"), "as saved");
}

TEST_F(PrefsFileTest, ASaveLostOrCutShortIsRestoredFromItsSecondCopy) {
    // Here -1 stands for a file that is gone and the others for the bytes left of it. SQLite takes
    // an empty file for a new database, so 0 would pass as a fresh start unless the store looks
    // for it; 300 keeps the 100-byte header but not a whole page.
    for (const int keptBytes : {-1, 0, 1, 300}) {
        Reopen();
        Prefs::SetInt("round", keptBytes);
        // One is added so that the seeds run 0, 1, 2 and 301, giving each round its own text.
        Prefs::SetString("filler", Filler(keptBytes + 1));
        ASSERT_TRUE(Prefs::Save());
        Prefs::Close();
        if (keptBytes < 0) {
            fs::remove(File());
        } else {
            fs::resize_file(File(), static_cast<uintmax_t>(keptBytes));
        }
        fs::remove(File() + "-wal");

        Reopen();
        // The default of -99 is none of the saved numbers, not even the -1 of the first round, so
        // a missing record cannot pass for a restored one.
        EXPECT_EQ(Prefs::GetInt("round", -99), keptBytes) << keptBytes;
        EXPECT_EQ(Prefs::GetString("filler"), Filler(keptBytes + 1));
        EXPECT_NE(Prefs::RecoveryNotice(), "") << keptBytes;
        // A file that was removed leaves nothing to set aside; one cut short does, even at zero
        // bytes.
        EXPECT_EQ(Prefs::SetAsideFile().empty(), keptBytes < 0) << "the damaged file is kept";
        // Dismisses the notice, so that the next round's must come from its own loss.
        Prefs::RecoveryNoticeShown();
        Prefs::Close();
    }
}

// A header that SQLite refuses with a plain error (a schema format beyond any it knows) is damage like any other: the
// file is set aside and its second copy restored, where the game once would not start at all.
TEST_F(PrefsFileTest, AHeaderOfAnUnknownFormatIsSetAsideAndTheSecondCopyRestored) {
    Reopen();
    Prefs::SetInt("round", 7);
    ASSERT_TRUE(Prefs::Save());
    Prefs::Close();
    std::string bytes = ReadFile(File());
    // The schema format number is the last byte of the four at offset 44 of the header.
    bytes[47] = 5;
    WriteFile(File(), bytes);

    Reopen();
    EXPECT_EQ(Prefs::GetInt("round"), 7);
    EXPECT_NE(Prefs::RecoveryNotice(), "");
    EXPECT_EQ(ReadFile(Prefs::SetAsideFile()), bytes) << "the damaged file is kept as it was";
}

TEST_F(PrefsFileTest, ADamagedPageCostsOnlyWhatIsOnIt) {
    Reopen();
    // Four hundred records of 300 letters take at least 120,000 bytes, some 30 pages, so the page
    // wiped below holds a small share of them.
    for (int key = 0; key < 400; ++key) Prefs::SetString(fmt::format("key{:03}", key), Filler(key).substr(0, 300));
    ASSERT_TRUE(Prefs::Save());
    Prefs::Close();
    fs::remove(folder.Path() + "/prefs.copy.sqlite");
    std::string bytes = ReadFile(File());
    constexpr size_t kPage = 4096;
    ASSERT_GT(bytes.size(), 20 * kPage);
    // Overwrites bytes 40,960 to 45,055 and leaves the header and the other pages as they were.
    std::fill_n(bytes.begin() + 10 * kPage, kPage, '\xA5');
    WriteFile(File(), bytes);

    Reopen();
    // The notice is stored as a key of its own and must not be counted: if 13 records were lost,
    // Keys would give 388 names for 387 records.
    const size_t recovered = Prefs::Keys().size() - 1;  // and the notice
    EXPECT_GT(recovered, 300u);
    EXPECT_LT(recovered, 400u);
    for (const std::string& key : Prefs::Keys()) {
        // Each survivor is compared with the text rebuilt from its own number, key007 giving seed
        // 7, so a record joined to another's value would be found. The prefix test passes over the
        // notice.
        if (key.starts_with("key")) EXPECT_EQ(Prefs::GetString(key), Filler(std::stoi(key.substr(3))).substr(0, 300));
    }
    EXPECT_THAT(Prefs::RecoveryNotice(),
                testing::HasSubstr(fmt::format("{} of its records were recovered", recovered)));
    EXPECT_EQ(ReadFile(Prefs::SetAsideFile()), bytes);
}

// The copy would otherwise be written over from the new game at its first save.
TEST_F(PrefsFileTest, ASaveLostBesideADamagedSecondCopyKeepsTheCopyAndWhatItHolds) {
    Reopen();
    for (int key = 0; key < 400; ++key) Prefs::SetString(fmt::format("key{:03}", key), Filler(key).substr(0, 300));
    ASSERT_TRUE(Prefs::Save());
    Prefs::Close();
    fs::remove(File());
    fs::remove(File() + "-wal");
    const std::string copy = folder.Path() + "/prefs.copy.sqlite";
    std::string bytes = ReadFile(copy);
    constexpr size_t kPage = 4096;
    ASSERT_GT(bytes.size(), 20 * kPage);
    std::fill_n(bytes.begin() + 10 * kPage, kPage, '\xA5');
    WriteFile(copy, bytes);

    Reopen();
    const size_t recovered = Prefs::Keys().size() - 1;  // and the notice
    EXPECT_GT(recovered, 300u);
    EXPECT_THAT(Prefs::RecoveryNotice(),
                testing::HasSubstr(fmt::format("{} of its records were recovered", recovered)));
    // The file set aside is here the damaged copy, byte for byte, since the main file no longer
    // exists.
    EXPECT_EQ(ReadFile(Prefs::SetAsideFile()), bytes);
    // The save makes the recovered records permanent and the reopening proves it.
    ASSERT_TRUE(Prefs::Save());
    Prefs::Close();
    Reopen();
    EXPECT_EQ(Prefs::GetString("key000"), Filler(0).substr(0, 300));
}

// A kill leaves a lightly durable file's latest commits in its log; a copy that later replaces the file must not take
// them for its own.
TEST_F(PrefsFileTest, AFileReplacedByACopyReadsNothingOfTheOldFilesLog) {
    // Both files are driven through PrefsFile directly, one level below Prefs, because the test
    // needs a log left behind at a chosen moment.
    const std::string source = folder.Path() + "/source.sqlite", target = folder.Path() + "/target.sqlite";
    PrefsFile(source).Commit({{"progress", std::string("the copy's")}});
    // Held in an optional so that it can be closed in the middle of the test by reset.
    std::optional<PrefsFile> old(std::in_place, target, PrefsFile::Durability::Light);
    old->Commit({{"progress", std::string("the old file's")}, {"filler", Filler(1)}});
    ASSERT_GT(fs::file_size(target + "-wal"), 0u);
    // Closing the last connection makes SQLite move the log into the file and delete it. The log
    // is therefore read while the file is open and put back after the close, which leaves the
    // folder as a kill would.
    const std::string log = ReadFile(target + "-wal");
    old.reset();
    WriteFile(target + "-wal", log);

    PrefsFile(source).CopyTo(target);
    const PrefsFile::Values values = PrefsFile(target).ReadAll();
    EXPECT_EQ(values.at("progress"), PrefsFile::Value(std::string("the copy's")));
    // The source has no filler, so finding one would mean that the old log was replayed over the
    // copy.
    EXPECT_FALSE(values.contains("filler"));
}

TEST_F(PrefsFileTest, TheNoticeWaitsForALaunchThatShowsItAndTheLogStaysSmall) {
    Reopen();
    Prefs::SetRecoveryNotice("Something was restored.");
    // No Save stands between setting the notice and closing, so setting it must store it by
    // itself.
    Prefs::Close();
    Reopen();
    EXPECT_EQ(Prefs::RecoveryNotice(), "Something was restored.");
    Prefs::RecoveryNoticeShown();
    for (int round = 0; round < 40; ++round) {
        Prefs::SetString("big", Filler(round).substr(0, 15'000) + std::to_string(round));
        ASSERT_TRUE(Prefs::Save());
        // Checked after each of the 40 saves, so a log that swells and is later cut back is caught
        // as well.
        EXPECT_LE(fs::file_size(File() + "-wal"), 1'200'000u);
    }
    Reopen();
    EXPECT_EQ(Prefs::RecoveryNotice(), "");
}

TEST_F(PrefsFileTest, ASecondCopyOfTheGameIsRefused) {
    Reopen();
    // The same process may open the folder repeatedly, as Reopen does, so a refusal has to depend
    // on the caller being another process. That takes a real fork to test.
    const pid_t second = fork();
    // The child reports through its exit code and leaves at once, or it would go on to run the
    // remaining tests a second time.
    if (second == 0) _exit(Prefs::Open(folder.Path()).error.starts_with("Quorvane is already running") ? 0 : 1);
    // The initial -1 makes a failed wait fail the test too; a status of 0 means a normal exit with
    // code 0.
    int status = -1;
    waitpid(second, &status, 0);
    EXPECT_EQ(status, 0);
}

TEST_F(PrefsFileTest, ABatchIsCommittedWholeAtItsEnd) {
    Reopen();
    {
        const Prefs::Batch outer;
        {
            const Prefs::Batch inner;
            Prefs::SetInt("killed", 1);
            // Inside a batch this commits nothing, and neither does the end of the inner batch.
            // The value can therefore still be dropped by DiscardUnsaved, and the one key set
            // afterwards is all that the outer batch commits.
            Prefs::Save();
        }
        Prefs::DiscardUnsaved();
        Prefs::SetInt("kept", 1);
    }
    Reopen();
    EXPECT_EQ(Prefs::Keys(), std::vector<std::string>{"kept"});
}

TEST(Prefs, SettingAsideNeverOverwrites) {
    for (const char* damaged : {"one", "two"}) {
        Prefs::SetString("key", damaged);
        // Takes the value away from its key, so the second round sets the key anew. The first copy
        // holds the plain .unreadable name and the second gets a number, leaving the earlier one
        // intact.
        Prefs::SetAside("key");
    }
    EXPECT_FALSE(Prefs::HasKey("key"));
    EXPECT_EQ(Prefs::GetString("key.unreadable"), "one");
    EXPECT_EQ(Prefs::GetString("key.unreadable2"), "two");
}

TEST(Prefs, OnlyTheCopiesSetAsideUnderAPrefixAreDeleted) {
    // The names sit just on either side of the rule. With the prefix journal_, the two copies of
    // journal_b go. journal.unreadable lacks the underscore, journal_a is no copy, and
    // journal_c.unreadable_notes has more than a number after the suffix, so these stay.
    for (const char* key : {"journal_a", "journal_b.unreadable", "journal_b.unreadable2", "journal.unreadable",
                            "other.unreadable", "journal_c.unreadable_notes"}) {
        Prefs::SetString(key, "x");
    }
    Prefs::DeleteSetAside("journal_");
    EXPECT_EQ(Prefs::Keys(), (std::vector<std::string>{"journal.unreadable", "journal_a", "journal_c.unreadable_notes",
                                                       "other.unreadable"}));
}

TEST(Links, OnlyWebAndMailLinksOpen) {
    // Plain http is refused along with local files, and so is a text that a command could take for
    // an option.
    for (const char* link : {"file:///etc/passwd", "http://example.org", "--help"}) EXPECT_FALSE(Links::Open(link));
    EXPECT_TRUE(Links::Open("https://example.org"));
    // Four links were tried and one was recorded, so the refused ones were not passed on.
    EXPECT_EQ(Links::Recorded().size(), 1u);
}

}  // namespace
}  // namespace qv
