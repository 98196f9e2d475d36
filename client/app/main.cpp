// KTErp — the desktop client.

#include "client/document/openers.h"
#include "client/messaging/messageform.h"
#include "client/shell/startup.h"
#include "platform/dataset/localzone.h"

int main(int argc, char **argv)
{
    kt::dataset::keepLocalZoneLoaded();
    // The menu page and the message link open document windows through these.
    kt::document::installWindowOpeners();
    // In remote mode the main window signs in to the message server through this.
    kt::messaging::installMessageEndpoint();
    return kt::shell::runClient(argc, argv);
}
