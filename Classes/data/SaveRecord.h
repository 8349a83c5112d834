#pragma once
// The common shape of the save records: a copy of one slot of the save store, read and written
// member by member. Every change writes the whole record back to its slot, which requests a file
// write (the store coalesces them). Reading a member that is missing, null or of another type
// gives the zero value of the type asked for.
#include "Classes/data/SimpleSave.h"
#include "engine/json/Json.h"

class SaveRecord {
public:
    // Writes the whole record into its slot of the store and requests a file write.
    void save();
    // Copies the slot from the store again (after the store was replaced).
    void reload();
    // Empties the record without writing anything.
    void deleteSave();

protected:
    explicit SaveRecord(SimpleSave::SimpleSaveKey slot);
    SaveRecord(const SaveRecord&) = delete;
    SaveRecord& operator=(const SaveRecord&) = delete;
    ~SaveRecord() = default;

    // The member; a missing one is inserted as null, so the next write records it as null.
    const Json& member(const char* key);
    // Sets the member without saving.
    void put(const char* key, Json value);
    // Sets the member and saves the record.
    void store(const char* key, Json value);

    // A stored number as whole seconds (truncated, clamped to the range of long).
    static long toLong(const Json& value);

private:
    SimpleSave::SimpleSaveKey mSlot;
    Json::object mValues;
};
