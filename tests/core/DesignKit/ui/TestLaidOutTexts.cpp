#include <QTest>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "core/DesignKit/ui/LaidOutTexts.h"

using namespace quillmar;

namespace {

struct Drawn {
    QString text;
    QFont font;
    QRect rect;
    Qt::Alignment alignment;
};

QImage blank()
{
    QImage image(420, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

QImage drawnByQt(const Drawn& drawn)
{
    QImage image = blank();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(drawn.font);
    painter.setPen(Qt::darkBlue);
    painter.drawText(
        drawn.rect, drawn.alignment, painter.fontMetrics().elidedText(drawn.text, Qt::ElideRight, drawn.rect.width()));
    return image;
}

QImage drawnKept(LaidOutTexts& texts, const Drawn& drawn)
{
    QImage image = blank();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(drawn.font);
    painter.setPen(Qt::darkBlue);
    texts.draw(painter, drawn.rect, drawn.alignment, drawn.text);
    return image;
}

QFont sized(qreal points)
{
    QFont font = QApplication::font();
    font.setPointSizeF(points);
    return font;
}

} // namespace

class TestLaidOutTexts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Drawn from kept glyphs, a text lands on the pixels drawText gives it: elided or not, in a
    // fallback font, right to left, with a tab or a line break, cut when taller than its place; and
    // one set of kept texts, drawn into the same place with another text, width or font, draws the new
    // one, the first time and from what it kept.
    void textsLandWhereDrawTextPutsThem()
    {
        const QStringList texts { u"Amazon"_qs,
            u"An ever so long title that has to be cut off somewhere on the right"_qs, u"ann@example.com"_qs,
            u"Ünïcödé — ✓ 漢字 パスワード"_qs, u"كلمة سر طويلة للبنك"_qs, u"abc שלום 123"_qs,
            u"<b>not markup</b> &amp;"_qs, u"tab\there"_qs, u"line\nbreak"_qs, QString() };
        const std::pair<Qt::Alignment, QString> alignments[] {
            { Qt::AlignLeft | Qt::AlignTop, u"top left"_qs },
            { Qt::AlignLeft | Qt::AlignBottom, u"bottom left"_qs },
            { Qt::AlignLeft | Qt::AlignVCenter, u"left"_qs },
            { Qt::AlignCenter, u"centre"_qs },
        };
        LaidOutTexts kept;
        for (const qreal points : { 9.0, 13.0, 16.0 }) {
            for (const int width : { 70, 240 }) {
                for (const int height : { 14, 30 }) {
                    for (const auto& [alignment, placed] : alignments) {
                        for (const QString& text : texts) {
                            const Drawn drawn { text, sized(points), QRect(12, 8, width, height), alignment };
                            const QImage wanted = drawnByQt(drawn);
                            const QByteArray row = QStringLiteral("%1 pt, %2×%3, %4, \"%5\"")
                                                       .arg(points)
                                                       .arg(width)
                                                       .arg(height)
                                                       .arg(placed, text)
                                                       .toUtf8();
                            QVERIFY2(drawnKept(kept, drawn) == wanted, row.constData());
                            QVERIFY2(drawnKept(kept, drawn) == wanted, QByteArray("again, " + row).constData());
                        }
                    }
                }
            }
        }
    }
};

QTEST_MAIN(TestLaidOutTexts)
#include "TestLaidOutTexts.moc"
