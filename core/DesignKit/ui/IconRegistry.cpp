#include "core/DesignKit/ui/IconRegistry.h"

#include <algorithm>
#include <functional>

#include <QCache>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QPainter>
#include <QSet>
#include <QSvgRenderer>

#include "base/QMLogger.h"

namespace quillmar {

namespace iconregistry_detail {

const QString SymbolPrefix = QStringLiteral(":/designkit/symbols/");
const QString ImagePrefix = QStringLiteral(":/designkit/images/");
const QString Extension = QStringLiteral(".svg");

QStringList readSymbolNames()
{
    QFile manifest(SymbolPrefix + QStringLiteral("manifest.txt"));
    QStringList names;
    if (!manifest.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QMLogger::generic().error(u"Icon manifest missing from the resources");
        return names;
    }
    while (!manifest.atEnd()) {
        const QString line = QString::fromUtf8(manifest.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) {
            continue;
        }
        names.append(line.section(u' ', 0, 0));
    }
    return names;
}

// Logs each unknown name once per process: a screen redrawn many times writes one line.
void logUnknownOnce(const QString& name)
{
    static QMutex mutex;
    static QSet<QString> logged;
    const QMutexLocker locker(&mutex);
    if (!logged.contains(name)) {
        logged.insert(name);
        QMLogger::generic().error(u"Unknown icon name: %{public}s", { name });
    }
}

QPixmap render(QSvgRenderer& renderer, QSize size, qreal devicePixelRatio, const QColor* tint,
    Qt::AspectRatioMode mode = Qt::KeepAspectRatio)
{
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    if (!renderer.isValid()) {
        return {};
    }
    const QSizeF fitted = QSizeF(renderer.defaultSize()).scaled(QSizeF(size), mode);
    const QRectF target(QPointF((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2), fitted);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, target);
    if (tint) {
        // The theme's icons are single-colour shapes: keep their coverage, replace their colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), *tint);
    }
    return pixmap;
}

QPixmap render(const QString& path, QSize size, qreal devicePixelRatio, const QColor* tint,
    Qt::AspectRatioMode mode = Qt::KeepAspectRatio)
{
    QSvgRenderer renderer(path);
    return render(renderer, size, devicePixelRatio, tint, mode);
}

QString sourcePath(IconRegistry::Source source, const QString& name)
{
    return (source == IconRegistry::Source::symbol ? SymbolPrefix : ImagePrefix) + name + Extension;
}

// The id of a picture's variable layer `layer` (from 1) in its source.
QByteArray variableLayerId(int layer)
{
    return "id=\"variable-" + QByteArray::number(layer) + '"';
}

// What tells one drawn picture from another.
struct PictureKey {
    enum class Kind : quint8 { symbol, image, monochromeImage };

    Kind kind;
    QString name;
    QSize size;
    QRgb tint;
    qreal devicePixelRatio;
    Qt::AspectRatioMode mode;

    friend bool operator==(const PictureKey&, const PictureKey&) = default;
};

size_t qHash(const PictureKey& key, size_t seed = 0)
{
    return qHashMulti(seed, int(key.kind), key.name, key.size.width(), key.size.height(), key.tint,
        key.devicePixelRatio, int(key.mode));
}

// Costs are in KiB of pixels.
QCache<PictureKey, QPixmap>& keptPictures()
{
    static QCache<PictureKey, QPixmap> pictures = [] {
        // Pixmaps are let go of while the application object still exists.
        qAddPostRoutine([] { keptPictures().clear(); });
        return QCache<PictureKey, QPixmap>(IconRegistry::KeptBytes / 1024);
    }();
    return pictures;
}

QPixmap kept(const PictureKey& key, const std::function<QPixmap()>& draw)
{
    QCache<PictureKey, QPixmap>& pictures = keptPictures();
    if (const QPixmap* picture = pictures.object(key)) {
        return *picture;
    }
    const QPixmap picture = draw();
    const qint64 bytes = qint64(picture.width()) * picture.height() * qMax(1, picture.depth()) / 8;
    // One larger than the whole allowance is not kept (the cache refuses it) and is drawn each time.
    pictures.insert(key, new QPixmap(picture), qMax<qint64>(1, bytes / 1024));
    return picture;
}

} // namespace iconregistry_detail

QStringList IconRegistry::symbolNames()
{
    static const QStringList names = iconregistry_detail::readSymbolNames();
    return names;
}

QStringList IconRegistry::imageNames()
{
    QStringList names;
    const auto files = QDir(iconregistry_detail::ImagePrefix).entryList(QDir::Files, QDir::Name);
    for (const QString& file : files) {
        names.append(file.chopped(iconregistry_detail::Extension.size()));
    }
    return names;
}

bool IconRegistry::hasSymbol(const QString& name)
{
    static const QSet<QString> names = [] {
        const QStringList list = symbolNames();
        return QSet<QString>(list.cbegin(), list.cend());
    }();
    return names.contains(name);
}

bool IconRegistry::hasImage(const QString& name)
{
    return !name.isEmpty() && QFile::exists(iconregistry_detail::ImagePrefix + name + iconregistry_detail::Extension);
}

QPixmap IconRegistry::symbol(const QString& name, QSize size, const QColor& tint, qreal devicePixelRatio)
{
    using iconregistry_detail::PictureKey;
    const PictureKey key { PictureKey::Kind::symbol, name, size, tint.rgba(), devicePixelRatio, Qt::KeepAspectRatio };
    return iconregistry_detail::kept(key, [&] {
        if (hasSymbol(name)) {
            QPixmap pixmap
                = iconregistry_detail::render(iconregistry_detail::SymbolPrefix + name + iconregistry_detail::Extension,
                    size, devicePixelRatio, &tint);
            if (!pixmap.isNull()) {
                return pixmap;
            }
        }
        iconregistry_detail::logUnknownOnce(name);
        return fallbackGlyph(size, tint, devicePixelRatio);
    });
}

QPixmap IconRegistry::image(const QString& name, QSize size, qreal devicePixelRatio, Qt::AspectRatioMode mode)
{
    using iconregistry_detail::PictureKey;
    const PictureKey key { PictureKey::Kind::image, name, size, 0, devicePixelRatio, mode };
    return iconregistry_detail::kept(key, [&] { return drawnImage(name, size, devicePixelRatio, mode); });
}

QPixmap IconRegistry::monochromeImage(const QString& name, QSize size, const QColor& tint, qreal devicePixelRatio)
{
    using iconregistry_detail::PictureKey;
    const PictureKey key { PictureKey::Kind::monochromeImage, name, size, tint.rgba(), devicePixelRatio,
        Qt::KeepAspectRatio };
    return iconregistry_detail::kept(key, [&] {
        QImage picture = image(name, size, devicePixelRatio).toImage().convertToFormat(QImage::Format_ARGB32);
        // The images draw their marks in light colours and their cut-outs in the dark container's
        // colour: a mark's coverage follows its lightness, so the marks take the tint and the cut-outs
        // let through whatever lies under the picture.
        const QRgb colour = tint.rgb();
        for (int y = 0; y < picture.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb pixel = line[x];
                const int light = std::max({ qRed(pixel), qGreen(pixel), qBlue(pixel) });
                const int mark = std::clamp((light - 64) * 255 / 128, 0, 255);
                const int alpha = qAlpha(pixel) * mark / 255 * tint.alpha() / 255;
                line[x] = qRgba(qRed(colour), qGreen(colour), qBlue(colour), alpha);
            }
        }
        QPixmap pixmap = QPixmap::fromImage(std::move(picture));
        pixmap.setDevicePixelRatio(devicePixelRatio);
        return pixmap;
    });
}

QPixmap IconRegistry::drawnImage(const QString& name, QSize size, qreal devicePixelRatio, Qt::AspectRatioMode mode)
{
    if (hasImage(name)) {
        QPixmap pixmap
            = iconregistry_detail::render(iconregistry_detail::ImagePrefix + name + iconregistry_detail::Extension,
                size, devicePixelRatio, nullptr, mode);
        if (!pixmap.isNull()) {
            return pixmap;
        }
    }
    iconregistry_detail::logUnknownOnce(name);
    return fallbackGlyph(size, Qt::magenta, devicePixelRatio);
}

int IconRegistry::variableLayerCount(Source source, const QString& name)
{
    QFile file(iconregistry_detail::sourcePath(source, name));
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QByteArray svg = file.readAll();
    int count = 0;
    while (svg.contains(iconregistry_detail::variableLayerId(count + 1))) {
        ++count;
    }
    return count;
}

QPixmap IconRegistry::variableLayerFrame(
    Source source, const QString& name, QSize size, const QColor& tint, qreal devicePixelRatio, int shownLayer)
{
    QFile file(iconregistry_detail::sourcePath(source, name));
    if (!file.open(QIODevice::ReadOnly)) {
        iconregistry_detail::logUnknownOnce(name);
        return fallbackGlyph(size, tint, devicePixelRatio);
    }
    QByteArray svg = file.readAll();
    const int count = variableLayerCount(source, name);
    for (int layer = 1; layer <= count; ++layer) {
        if (layer != shownLayer) {
            const QByteArray id = iconregistry_detail::variableLayerId(layer);
            const QByteArray hidden = id + " display=\"none\"";
            svg.replace(id, hidden);
        }
    }
    QSvgRenderer renderer(svg);
    QPixmap pixmap
        = iconregistry_detail::render(renderer, size, devicePixelRatio, source == Source::symbol ? &tint : nullptr);
    return pixmap.isNull() ? fallbackGlyph(size, tint, devicePixelRatio) : pixmap;
}

void IconRegistry::forgetKept()
{
    iconregistry_detail::keptPictures().clear();
}

qint64 IconRegistry::keptBytes()
{
    return iconregistry_detail::keptPictures().totalCost() * qint64(1024);
}

QPixmap IconRegistry::any(const QString& name, QSize size, const QColor& tint, qreal devicePixelRatio)
{
    if (!hasSymbol(name) && hasImage(name)) {
        return image(name, size, devicePixelRatio);
    }
    return symbol(name, size, tint, devicePixelRatio);
}

QPixmap IconRegistry::fallbackGlyph(QSize size, const QColor& tint, qreal devicePixelRatio)
{
    // A dashed box with a question mark: plainly not a real icon.
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(tint);
    pen.setStyle(Qt::DashLine);
    painter.setPen(pen);
    const QRectF box = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRect(box);
    QFont font = painter.font();
    font.setPixelSize(qMax(6, size.height() * 2 / 3));
    painter.setFont(font);
    painter.setPen(tint);
    painter.drawText(box, Qt::AlignCenter, QStringLiteral("?"));
    return pixmap;
}

} // namespace quillmar
