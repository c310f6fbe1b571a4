// The device's preference store: integers, floats and texts by key. Writes gather in memory; Save commits them as one
// transaction that survives a kill or a power cut. Nothing here throws. Until Open, the store lives in memory only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/event.h"

namespace qv {

class Prefs {
public:
    struct OpenResult {
        bool ok = false;
        // Why it failed, as one line for the player.
        std::string error;
    };

    // Also makes the folder the DataFolder. An unreadable file is set aside and a new one begun.
    static OpenResult Open(const std::string& folder);
    // Drops whatever was not saved.
    static void Close();
    // Where Open moved an unreadable file; empty when it was sound.
    static const std::string& SetAsideFile();
    // What the player should be told about the save: what was damaged, and what was restored or recovered. It is
    // stored, so that it waits for a launch that shows it; empty when there is nothing to tell.
    static std::string RecoveryNotice();
    static void SetRecoveryNotice(std::string_view notice);
    static void RecoveryNoticeShown();

    // The text that the save's second copy holds under the key, when it differs from what the file holds: for a value
    // that passed its checksum and still could not be read, or one that the file lost. Nothing when the copy holds
    // none, the same, or a value of another type.
    static std::optional<std::string> SecondCopyString(std::string_view key);

    // A value of another type reads as the fallback.
    static int GetInt(std::string_view key, int fallback = 0);
    static float GetFloat(std::string_view key, float fallback = 0);
    static std::string GetString(std::string_view key, std::string_view fallback = {});
    static bool GetBool(std::string_view key, bool fallback = false) { return GetInt(key, fallback ? 1 : 0) == 1; }
    static bool HasKey(std::string_view key);
    // The text itself, for a reader of a large one that would rather not copy it. It lasts until the key next changes;
    // null when there is no such key or it holds another type.
    static const std::string* FindString(std::string_view key);
    static std::vector<std::string> Keys();

    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    // As SetString, taking the text instead of copying it: for a large one.
    static void PutString(std::string_view key, std::string value);
    static void SetBool(std::string_view key, bool value) { SetInt(key, value ? 1 : 0); }
    static void DeleteKey(std::string_view key);
    static void DeleteAll();

    // Moves an unreadable value to a free key, "<key>.unreadable" or the same with a number, and returns that key.
    static std::string SetAside(std::string_view key);
    // Deletes what SetAside kept of every key that begins with the prefix.
    static void DeleteSetAside(std::string_view keyPrefix);

    // False when the changes could not be written; they then stay pending for the next try.
    static bool Save();
    static Event<std::string>& SaveFailed();

    // While one exists, Save only takes note and answers true; the last one's end commits. For an operation whose
    // steps each save, so that a kill cannot fall between the price and the reward. Never keep one across a wait.
    class Batch {
    public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
    };

    // For tests: every Save with something to write fails, as on a full disk.
    static void SimulateFullDisk(bool full);
    // For tests: forgets what was not saved, as a kill would.
    static void DiscardUnsaved();
};

}  // namespace qv
