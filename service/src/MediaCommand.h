#pragma once
// `quilmora-service media ...`: the media library from the command line.
namespace service {

// argv[0] is "media". Returns the process exit status.
int runMediaCommand(int argc, char** argv);

}  // namespace service
