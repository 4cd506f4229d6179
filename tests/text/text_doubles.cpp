// Stand-ins for what the start-up module provides: the message file name and the command
// dispatcher, whose calls are recorded.
#include "text_test_util.h"

ProName msgfile = u"vyxtext_msg.txt";

std::vector<int> &DispatcherCalls()
{
    static std::vector<int> calls;
    return calls;
}

int CreateVyxText(ProAppData, int action)
{
    DispatcherCalls().push_back(action);
    return 0;
}
