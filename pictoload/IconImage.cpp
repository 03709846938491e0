#include "pictoload/IconImage.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

namespace quillmar::pictoload {

std::optional<QImage> IconImage::decode(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader::setAllocationLimit(AllocationLimitMiB);
    QImageReader reader(&buffer);
    // An icon file with several sizes (ICO) gives its largest.
    QImage best;
    do {
        QImage image = reader.read();
        if (!image.isNull() && qint64(image.width()) * image.height() > qint64(best.width()) * best.height()) {
            best = std::move(image);
        }
    } while (reader.jumpToNextImage());
    if (best.isNull()) {
        return std::nullopt;
    }
    return best;
}

std::optional<QImage> IconImage::largest(const QList<QImage>& images)
{
    std::optional<QImage> largest;
    for (const QImage& image : images) {
        if (!largest || qint64(image.width()) * image.height() > qint64(largest->width()) * largest->height()) {
            largest = image;
        }
    }
    return largest;
}

QByteArray IconImage::squarePng(const QImage& icon, const char* format)
{
    QImage square(Side, Side, QImage::Format_ARGB32);
    square.fill(Qt::transparent);
    {
        QPainter painter(&square);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(QRect(0, 0, Side, Side), icon);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(square)) {
        return {};
    }
    return png;
}

} // namespace quillmar::pictoload
