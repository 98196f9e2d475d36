#include "client/document/scriptfiles.h"

#include "client/data/dahelpers.h"
#include "client/document/filedialogs.h"
#include "client/document/ktorder.h"
#include "client/document/scratchfiles.h"
#include "client/foundation/messages.h"
#include "client/shell/progresswindow.h"
#include "platform/script/scripterror.h"
#include "platform/widgets/dbeditor.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>

namespace kt::document {

namespace {

// The file fetched under a progress window. A failure is told to the user
// in one way whatever the transport said; what it said goes to the journal.
bool fetch(TKTOrder &window, const QString &serverPath, const QString &target, int server_number)
{
    int result = -1;
    QStringList transportSaid;
    {
        foundation::HeldMessages held;
        shell::TLoadFrmProgress busy(QStringLiteral("正在下载文件 ..."), &window);
        busy.show();
        result = data::DownloadFile(serverPath, target, server_number);
        transportSaid = held.texts();
    }
    if (result > 0)
        return true;
    window.model().logError(QStringLiteral("XDownloadFile ") + serverPath + QLatin1Char(' ') + transportSaid.join(QLatin1Char(' ')));
    foundation::ShowMsg(QStringLiteral("下载文件失败，可能原因为系统忙，请稍候重试"), window.windowCaption());
    return false;
}

// Where the user wants the file; empty when cancelled or an existing file is to stay.
QString chooseTarget(TKTOrder &window, const QString &fileName)
{
    const QString target = fileDialogs().saveFile(&window, fileName, filterForFileName(fileName), nullptr);
    if (target.isEmpty())
        return {};
    if (QFileInfo::exists(target)
        && foundation::ShowMsg(QStringLiteral("文件已经存在，是否要覆盖？"), window.windowCaption(),
                               foundation::MB_OKCANCEL | foundation::MB_ICONQUESTION)
               != foundation::IDOK)
        return {};
    return target;
}

// The scratch folder emptied and the file's place in it; empty when the
// name would leave the folder (it is emptied, so nothing outside may be reached).
QString scratchTarget(TKTOrder &window, const QString &name)
{
    const QString folder = scratchFilesFolder();
    const QString target = pathInsideFolder(folder, name);
    if (target.isEmpty()) {
        foundation::ShowMsg(QStringLiteral("文件名不正确：") + name, window.windowCaption());
        return {};
    }
    if (!emptyFolder(folder) || !QDir().mkpath(QFileInfo(target).absolutePath())) {
        foundation::ShowMsg(QStringLiteral("无法建立文件夹：") + folder, window.windowCaption());
        return {};
    }
    return target;
}

} // namespace

int scriptDownloadFile(TKTOrder &window, const QString &serverPath, const QString &toPath, const QString &fileName, int mode,
                       int server_number)
{
    QString target;
    if (mode == DownloadMode::SaveAs || mode == DownloadMode::SaveAndOpen)
        target = chooseTarget(window, fileName);
    else if (mode == DownloadMode::OpenCopy)
        target = scratchTarget(window, toPath.trimmed().isEmpty() ? fileName : toPath);
    if (target.isEmpty() || !fetch(window, serverPath, target, server_number))
        return -1;
    if (mode != DownloadMode::SaveAs)
        fileDialogs().openWithDesktop(target);
    return 1;
}

int scriptCompressJpg(TKTOrder &window, const QString &filePath, const QString &com, int quality, int height, int width)
{
    const int i = window.findComByName(com);
    auto *editor = i >= 0 ? qobject_cast<widgets::DBEditor *>(window.aCom[size_t(i)].com) : nullptr;
    if (!editor)
        throw script::RuntimeError(QStringLiteral("XCompressJpg: 未找到图片控件 ") + com);
    const QImage picture(filePath);
    if (picture.isNull())
        throw script::RuntimeError(QStringLiteral("XCompressJpg: 无法读取图片 ") + filePath);
    const QImage stretched = picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (stretched.isNull() || !stretched.save(&buffer, "JPG", quality))
        throw script::RuntimeError(QStringLiteral("XCompressJpg: 无法压缩图片 ") + filePath);
    editor->setValue(jpeg);
    return 1;
}

} // namespace kt::document
