/*
 * Caches one store slot as a JSON object, so reads stay in memory while save() copies the whole
 * object back.
 */
#include "Classes/data/SaveRecord.h"

#include <climits>
#include <cmath>
#include <utility>

SaveRecord::SaveRecord(SimpleSave::SimpleSaveKey slot) : mSlot(slot) { reload(); }

void SaveRecord::save() { SimpleSave::getInstance()->setValue(mSlot, Json(mValues)); }

void SaveRecord::reload() {
    Json stored = SimpleSave::getInstance()->getValue(mSlot);
    mValues = stored.is_object() ? stored.object_items() : Json::object();
}

// The slot keeps its old contents until the next save, which then replaces them with only the
// members set since.
void SaveRecord::deleteSave() { mValues.clear(); }

const Json& SaveRecord::member(const char* key) { return mValues[key]; }

void SaveRecord::put(const char* key, Json value) { mValues[key] = std::move(value); }

void SaveRecord::store(const char* key, Json value) {
    put(key, std::move(value));
    save();
}

long SaveRecord::toLong(const Json& value) {
    double number = value.number_value();
    if (std::isnan(number)) return 0;
    // With a 64-bit long, LONG_MAX rounds up to 2^63 as a double, so >= keeps that value from the
    // cast.
    if (number >= static_cast<double>(LONG_MAX)) return LONG_MAX;
    if (number <= static_cast<double>(LONG_MIN)) return LONG_MIN;
    return static_cast<long>(number);
}
