#pragma once
// The links the game's modules give one another, made once when the program starts and before
// the first screen: the service addresses, the screen base's current layer (for the save store
// and the widgets), the rendering set-up and the play stages (for the game system), the play
// host's entries, the video clock's loading view and the app's leaving the screen. The
// application, the tools and the tests start the game through this one function.
void gInstallGameModules();

// The online client's links to the screens above it: the current lock category and the
// maintenance and forced-update screens that take over (part of gInstallGameModules).
void gInstallOnlineScreens();
