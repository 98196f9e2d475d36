// KTErp — the desktop client.

#include "client/document/openers.h"
#include "client/saving/savepipeline.h"
#include "client/shell/startup.h"

int main(int argc, char **argv)
{
    // The menu page and the message link open document windows through these.
    kt::document::installWindowOpeners();
    // Document windows save through the save pipeline.
    kt::saving::installDocumentSaver();
    return kt::shell::runClient(argc, argv);
}
