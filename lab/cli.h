// The lab's command line: subcommands, each with its own --help; bad usage exits with 2.
#pragma once

namespace lab {

int Main(int argc, char** argv);

}  // namespace lab
