#pragma once
// The one persistent store of the game: a JSON object whose members are the game's records,
// kept in the file "data.qm" of the writable directory as the json11 text of the object,
// enciphered with the save key by a repeating-key XOR. Every write also sends the plain text to
// the cloud save. Main thread only.
#include <string>

#include "engine/json/Json.h"

class SimpleSave {
public:
    // The top-level slots; a slot's member name is its number in decimal.
    enum SimpleSaveKey {
        USER_DATA = 0,
        ACHIEVEMENTS = 1,
        GAME_SETTING = 2,
        FLAG_DATA = 3,
        EDIT_DATA = 4,
        NETWORK_DATA = 5,
    };

    static const char* const FILE_NAME;  // "data.qm"

    // The store, loaded from the save file on the first call.
    static SimpleSave* getInstance();

    // The member; a missing member is inserted as null and null is returned.
    Json getValue(SimpleSaveKey key);
    Json getValue(const std::string& key);
    // Stores `value` under `key` and requests a write. The bool is unused.
    void setValue(SimpleSaveKey key, const Json& value, bool = false);
    void setValue(const std::string& key, const Json& value, bool = false);

    // Requests a write. Nothing is written while the user record (slot "0") is null. With a
    // screen on show the write happens 0.1 s later, so a burst of changes makes one write;
    // without one it happens at once.
    void setSaveFlag();
    // Performs a requested write that is still waiting for its delay (the app going to the
    // background or exiting).
    void flush();
    // Writes the file and the cloud copy now.
    void save();
    // Deletes the file and empties the store (the records keep their own copies).
    void deleteSave();
    // Replaces the whole store (a copy from the cloud), reloads every record and requests a write.
    void forceUpdate(Json data);
    // Writes the whole store to the log, one line per member.
    void showLog();

    bool isPending() const { return mPending; }

    // Output byte i = data byte i XOR key byte (i mod key length); its own inverse.
    static std::string xorEncode(std::string data, std::string key);

    // The full path of the save file.
    static std::string savePath();
    // Deciphers and parses a save file's bytes: the object's members, or an empty object when the
    // text is not a JSON object (a damaged file or one written with another key).
    static Json::object decode(const std::string& bytes, const std::string& key);
    // The members stored in the save file; empty when it is missing or cannot be read.
    static Json::object readSaveFile();

private:
    SimpleSave();
    void writeIfPending();

    // The key the file was read with is the key it is written with.
    std::string mSaveKey;
    Json::object mValues;
    bool mPending = false;
};
