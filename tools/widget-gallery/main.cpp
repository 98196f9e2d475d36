// Shows every control of the pack bound to sample data.
//
//   widget-gallery                      opens the window
//   widget-gallery --screenshots DIR    saves one PNG per page into DIR and exits
#include "gallerywindow.h"

#include "platform/widgets/pagecontrol.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFont>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("widget-gallery"));
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Shows every control bound to sample data."));
    parser.addHelpOption();
    const QCommandLineOption screenshots(QStringLiteral("screenshots"), QStringLiteral("Save one PNG per page into <folder> and exit."),
                                         QStringLiteral("folder"));
    parser.addOption(screenshots);
    parser.process(app);

    GalleryWindow window;
    window.show();
    if (parser.isSet(screenshots)) {
        const QStringList files = window.saveScreenshots(parser.value(screenshots));
        for (const QString &f : files)
            std::printf("%s\n", qPrintable(f));
        return files.size() == window.pages()->pageCount() ? 0 : 1;
    }
    return app.exec();
}
