// KTErp — the desktop client.

#include "client/shell/startup.h"

int main(int argc, char **argv)
{
    return kt::shell::runClient(argc, argv);
}
