#pragma once

// Only for tests that link ZXing::ZXing: they draw the codes they then read.
#define ZX_USE_UTF8 1
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QImage>
#include <QPainter>
#include <QStringList>

namespace quillmar::test {

// A screen of `size` with the QR codes of `texts` drawn side by side from the left.
inline QImage screenWithQRCodes(const QStringList& texts, QSize size = QSize(800, 600))
{
    QImage screen(size, QImage::Format_RGB32);
    screen.fill(Qt::lightGray);
    QPainter painter(&screen);
    int left = 40;
    for (const QString& text : texts) {
        const ZXing::BitMatrix matrix
            = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode).setMargin(4).encode(text.toStdString(), 240, 240);
        QImage code(matrix.width(), matrix.height(), QImage::Format_RGB32);
        for (int y = 0; y < matrix.height(); ++y) {
            for (int x = 0; x < matrix.width(); ++x) {
                code.setPixel(x, y, matrix.get(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
            }
        }
        painter.drawImage(left, 60, code);
        left += code.width() + 40;
    }
    return screen;
}

} // namespace quillmar::test
