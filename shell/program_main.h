// The whole of the acdir executable: answers --help and --version (shell/program_arguments.h)
// before anything else; otherwise takes the terminal, builds the host devices over the current
// directory, runs the program and gives the terminal back with the program's exit status.
// `front`, when given, goes in front of the host files: the test builds put the crash tests'
// kill switch there; the shipped acdir passes nothing.
#pragma once

#include "platform/forwarding_file_system.h"

namespace acdir {

int programMain(int argc, char** argv, const FilesInFront& front = {});

}  // namespace acdir
