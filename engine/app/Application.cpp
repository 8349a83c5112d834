#include "engine/app/Application.h"

#include <cstdlib>

namespace engine {

namespace {
Application* sInstalled = nullptr;
}

std::string Application::getVersion() const {
    const char* version = std::getenv("QUILMORA_APP_VERSION");
    return version && *version ? version : "1.0.0";
}

void Application::install(Application* application) {
    sInstalled = application;
}

Application* Application::installed() {
    return sInstalled;
}

}  // namespace engine
