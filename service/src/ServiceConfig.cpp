/*
 * Loads a whole configuration file and leaves its format to the shared protocol parser.
 */
#include "service/src/ServiceConfig.h"

#include <fstream>
#include <sstream>

namespace service {

ConfigValues parseConfig(const std::string& text) {
    return protocol::parseConfigText(text);
}

bool readConfigFile(const std::string& path, ConfigValues& values, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    // On this path `values` keeps what the caller had in it.
    if (!in) {
        error = "cannot read the configuration file " + path;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    values = parseConfig(text.str());
    return true;
}

}  // namespace service
