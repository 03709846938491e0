#include "core/DesignKit/ui/IconRegistry.h"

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

QPixmap render(const QString& path, QSize size, qreal devicePixelRatio, const QColor* tint,
    Qt::AspectRatioMode mode = Qt::KeepAspectRatio)
{
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(path);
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
    return symbolNames().contains(name);
}

bool IconRegistry::hasImage(const QString& name)
{
    return !name.isEmpty() && QFile::exists(iconregistry_detail::ImagePrefix + name + iconregistry_detail::Extension);
}

QPixmap IconRegistry::symbol(const QString& name, QSize size, const QColor& tint, qreal devicePixelRatio)
{
    if (hasSymbol(name)) {
        QPixmap pixmap = iconregistry_detail::render(
            iconregistry_detail::SymbolPrefix + name + iconregistry_detail::Extension, size, devicePixelRatio, &tint);
        if (!pixmap.isNull()) {
            return pixmap;
        }
    }
    iconregistry_detail::logUnknownOnce(name);
    return fallbackGlyph(size, tint, devicePixelRatio);
}

QPixmap IconRegistry::image(const QString& name, QSize size, qreal devicePixelRatio, Qt::AspectRatioMode mode)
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
