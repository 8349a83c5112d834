#pragma once
// The page commands that share (a chart, a result) and advertise (the walls, the partner's reward
// offer, the house-ad reports), and the links that give sharing and advertising their effect in
// the game: the screen held during a share, the sharing present, the house ads of the service.
// Part of the game's start-up (gInstallGameModules).

void gInstallShareAndAdCommands();
