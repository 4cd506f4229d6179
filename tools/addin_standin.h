// Stand-ins for what the add-in's start-up module gives the text data (the message file name and
// the command dispatcher), for the tools, benchmarks and tests that use the add-in's library
// without the plug-in. The dispatcher stand-in records the actions it is called with.
#pragma once

#include <vector>

// The actions CreateVyxText received, oldest first.
std::vector<int> &DispatcherCalls();
