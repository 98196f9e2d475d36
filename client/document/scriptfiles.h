#pragma once

// The file functions of the formula library that need the window:
// XDownloadFile (save as, save and open, or fetch into the scratch folder
// and open) and XCompressJpg (a picture made smaller into an image control).

#include <QString>

namespace kt::document {

class TKTOrder;

// How XDownloadFile handles the file (its i_flag).
namespace DownloadMode {
enum : int {
    SaveAs = 1,      // the user chooses where it goes
    SaveAndOpen = 2, // the same, then it is opened
    OpenCopy = 3,    // fetched into the scratch folder and opened
};
} // namespace DownloadMode

// 1 when fetched (and opened where asked), -1 when cancelled or failed.
int scriptDownloadFile(TKTOrder &window, const QString &serverPath, const QString &toPath, const QString &fileName, int mode,
                       int server_number);

// Loads a picture file, stretches it to width × height, re-encodes it as
// JPEG of the quality given and puts it into the image control named `com`
// (and so into its data field). 1; throws script::RuntimeError when the
// file is no picture or there is no such control.
int scriptCompressJpg(TKTOrder &window, const QString &filePath, const QString &com, int quality, int height, int width);

} // namespace kt::document
