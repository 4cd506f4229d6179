// Stand-ins for the dispatcher's symbols (the message file name, the command dispatcher and
// the command mode), for the tools, benchmarks and tests that use the add-in's library without
// its start-up module. The dispatcher stand-in records the actions it is called with. A program
// links either these or the real start-up module (target vyxaddin_main), never both.
#pragma once

#include <vector>

// The actions CreateVyxText received, oldest first.
std::vector<int> &DispatcherCalls();
