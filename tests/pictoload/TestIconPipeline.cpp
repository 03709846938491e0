#include <QBuffer>
#include <QImageWriter>
#include <QTest>

#include "pictoload/IconImage.h"
#include "pictoload/IconLinks.h"

using namespace quillmar::pictoload;

namespace {

QByteArray encoded(QSize size, const char* format)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return bytes;
}

} // namespace

// The icon service's steps that need no network: links from a page, decoding untrusted bytes, the
// largest icon and the square PNG.
class TestIconPipeline : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void linksFromAPage()
    {
        const QUrl page(u"https://example.com/login/"_qs);
        const QByteArray html = "<html><head>"
                                "<link rel=\"stylesheet\" href=\"/site.css\">"
                                "<link rel=\"icon\" href=\"icons/a.png\">"
                                "<LINK REL=\"Shortcut Icon\" HREF=\"https://cdn.example.net/b.ico\">"
                                "<link rel=\"apple-touch-icon\" href=\"//example.com/c.png\">"
                                "<link rel=\"apple-touch-icon-precomposed\" href=\"http://example.com/plain.png\">"
                                "<link rel=\"icon\" href=\"file:///etc/passwd\">"
                                "<link rel=\"icon\" href=\"javascript:alert(1)\">"
                                "<link rel=\"icon\" href=\"icons/a.png\">"
                                "</head><body><link rel=\"icon\" href=\"/late.png\"></body></html>";
        QCOMPARE(IconLinks::find(html, page),
            (QList<QUrl> { QUrl(u"https://example.com/login/icons/a.png"_qs), QUrl(u"https://cdn.example.net/b.ico"_qs),
                QUrl(u"https://example.com/c.png"_qs), QUrl(u"https://example.com/late.png"_qs),
                QUrl(u"https://example.com/favicon.ico"_qs) }));
        // Nothing on the page, or no page at all: the site's favicon.
        QCOMPARE(IconLinks::find({}, page), QList<QUrl> { QUrl(u"https://example.com/favicon.ico"_qs) });
        // A page naming hundreds of icons gives at most eight candidates.
        QByteArray many;
        for (int i = 0; i < 300; ++i) {
            many += "<link rel=icon href=/i" + QByteArray::number(i) + ".png>";
        }
        QCOMPARE(IconLinks::find(many, page).size(), IconLinks::MaxCandidates);
    }

    void decodingUntrustedBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");
        QTest::newRow("png") << encoded({ 16, 16 }, "PNG") << QSize(16, 16);
        QTest::newRow("ico") << encoded({ 32, 32 }, "ICO") << QSize(32, 32);
        QTest::newRow("jpeg") << encoded({ 20, 10 }, "JPEG") << QSize(20, 10);
        // Qt reads GIF but does not write it: a one-pixel file by hand.
        QTest::newRow("gif") << QByteArray::fromHex(
            "47494638396101000100800000000000ffffff21f90401000000002c00000000010001000002024401003b")
                             << QSize(1, 1);
        QTest::newRow("webp") << encoded({ 10, 6 }, "WEBP") << QSize(10, 6);
        QTest::newRow("svg") << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"12\"/>")
                             << QSize(24, 12);
        QTest::newRow("html") << QByteArray("<html>not an icon</html>") << QSize();
        QTest::newRow("broken png") << encoded({ 16, 16 }, "PNG").left(40) << QSize();
        // A tiny PNG header that claims 60000×60000 pixels: refused by the allocation limit.
        QByteArray huge = encoded({ 1, 1 }, "PNG");
        huge.replace(16, 8, QByteArray::fromHex("0000EA600000EA60"));
        QTest::newRow("claims a huge size") << huge << QSize();
    }
    void decodingUntrustedBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        const std::optional<QImage> image = IconImage::decode(bytes);
        QCOMPARE(image ? image->size() : QSize(), size);
    }

    void largestIntoTheSquare()
    {
        const QImage small(16, 16, QImage::Format_ARGB32);
        const QImage wide(512, 300, QImage::Format_ARGB32);
        const QImage tall(100, 400, QImage::Format_ARGB32);
        QCOMPARE(IconImage::largest({ small, wide, tall })->size(), QSize(512, 300));
        QVERIFY(!IconImage::largest({}));
        for (const QImage& icon : { small, wide }) {
            QImage filled = icon;
            filled.fill(Qt::red);
            const QByteArray png = IconImage::squarePng(filled);
            QImage square;
            QVERIFY(square.loadFromData(png, "PNG"));
            QCOMPARE(square.size(), QSize(128, 128));
            // Stretched over the whole square, corners included.
            QCOMPARE(square.pixelColor(0, 0), QColor(Qt::red));
            QCOMPARE(square.pixelColor(127, 127), QColor(Qt::red));
        }
        // An encoder that cannot write gives nothing.
        QVERIFY(IconImage::squarePng(small, "no-such-format").isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestIconPipeline)
#include "TestIconPipeline.moc"
