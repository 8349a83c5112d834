/*
 * Keeps the installed application and the two screen handlers in file-level variables, so the
 * static calls work without an Application object at hand.
 */
#include "engine/app/Application.h"

#include <cstdlib>

namespace engine {

namespace {
Application* sInstalled = nullptr;
std::function<void()> sOnLeftScreen;
std::function<void()> sOnReturned;
}  // namespace

void Application::setOnLeftScreen(std::function<void()> handler) {
    sOnLeftScreen = std::move(handler);
}

void Application::setOnReturned(std::function<void()> handler) {
    sOnReturned = std::move(handler);
}

void Application::reportLeftScreen() {
    // An unset handler is an empty std::function, and calling one would throw
    // std::bad_function_call.
    if (sOnLeftScreen) sOnLeftScreen();
}

void Application::reportReturned() {
    if (sOnReturned) sOnReturned();
}

std::string Application::getVersion() const {
    const char* version = std::getenv("QUILMORA_APP_VERSION");
    // A variable set to an empty text counts as unset.
    return version && *version ? version : "1.0.0";
}

void Application::install(Application* application) {
    sInstalled = application;
}

Application* Application::installed() {
    return sInstalled;
}

}  // namespace engine
