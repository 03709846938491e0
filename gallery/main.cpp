#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QStyleFactory>
#include <QTimer>

#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/ui/TextFit.h"
#include "core/Foundation/NotificationCenter.h"
#include "gallery/GalleryWindow.h"

using namespace quillmar;

// Shows the gallery, or with --screenshots DIR saves one picture per page into DIR and exits: 0 when
// every page was drawn and saved and every text on it had the room it needs.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(darkPalette());

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption screenshots(QStringLiteral("screenshots"),
        QStringLiteral("Save a picture of every page into <dir> and exit."), QStringLiteral("dir"));
    parser.addOption(screenshots);
    parser.process(app);

    GalleryWindow window(NotificationCenter::defaultCenter());
    window.resize(900, 640);
    window.show();
    if (!parser.isSet(screenshots)) {
        return app.exec();
    }

    const QDir directory(parser.value(screenshots));
    if (!QDir().mkpath(directory.path())) {
        qCritical("Cannot create the screenshot folder");
        return 1;
    }
    window.showBanners();
    int failures = 0;
    // After the banner cards have moved in.
    QTimer::singleShot(800, &window, [&] {
        for (const auto& [name, page] : window.pages()) {
            window.setCurrentWidget(page);
            QCoreApplication::processEvents();
            const QPixmap picture = window.grab();
            if (picture.isNull() || !picture.save(directory.filePath(name + QStringLiteral(".png")))) {
                ++failures;
            }
            for (const QString& misfit : textThatDoesNotFit(page)) {
                qCritical("%s: %s", qPrintable(name), qPrintable(misfit));
                ++failures;
            }
        }
        app.exit(failures == 0 ? 0 : 1);
    });
    return app.exec();
}
