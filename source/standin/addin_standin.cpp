/*
 * Commands only append their action code to one shared list.
 */
#include "addin_standin.h"

#include "vmain.h"

ProName msgfile = u"vyxtext_msg.txt";
int edit_mode = EDIT_MODE_CREATE;

std::vector<int> &DispatcherCalls()
{
    // Built on first use, so static initialisers can call this.
    static std::vector<int> calls;
    return calls;
}

int CreateVyxText(ProAppData, int action)
{
    DispatcherCalls().push_back(action);
    return 0;
}
