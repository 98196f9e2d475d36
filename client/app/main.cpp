// KTErp — the desktop client.

#include "client/document/openers.h"
#include "client/shell/startup.h"

int main(int argc, char **argv)
{
    // The menu page and the message link open document windows through these.
    kt::document::installWindowOpeners();
    return kt::shell::runClient(argc, argv);
}
