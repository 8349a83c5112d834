#pragma once
// The two secret keys of the game. Each is a build setting with a default value that an
// installation overrides through its configuration (GameConfig): the setting names are
// "save_key" and "token_key", the environment variables QUILMORA_SAVE_KEY and QUILMORA_TOKEN_KEY.
// A build sets its own defaults with the compile definitions QUILMORA_DEFAULT_SAVE_KEY and
// QUILMORA_DEFAULT_TOKEN_KEY. The values are never written to the log.
#include <string>

class GameKeys {
public:
    // The key that enciphers the save file: 34 ASCII letters and digits. Changing it makes
    // existing save files load as an empty store.
    static std::string saveKey();
    // The key of the user-id token shared with the online service: 32 printable ASCII characters.
    static std::string tokenKey();

    static bool isValidSaveKey(const std::string& key);
    static bool isValidTokenKey(const std::string& key);
};
