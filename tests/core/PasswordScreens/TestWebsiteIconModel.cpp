#include <QTest>

#include "core/Foundation/SettingsKeys.h"
#include "core/PasswordScreens/FieldViewText.h"
#include "core/PasswordScreens/WebsiteIconLetters.h"
#include "core/PasswordScreens/WebsiteIconLoading.h"
#include "core/PasswordScreens/WebsiteIconViewModel.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "tests/support/AsyncTest.h"

using namespace quillmar;

namespace {

// A favicon loader that answers as scripted and records what it was asked.
class ScriptedIconLoader : public WebsiteIconLoading {
public:
    QCoro::Task<std::optional<QImage>> image(QString url) override
    {
        calls.append(QStringLiteral("image ") + url);
        if (failImage) {
            throw std::runtime_error("no icon");
        }
        co_return icon();
    }
    QCoro::Task<std::optional<QImage>> reloadImage(QString url) override
    {
        calls.append(QStringLiteral("reload ") + url);
        if (failReload) {
            throw std::runtime_error("still no icon");
        }
        co_return icon();
    }
    static QImage icon()
    {
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(Qt::red);
        return image;
    }

    bool failImage = false;
    bool failReload = false;
    QStringList calls;
};

} // namespace

// The letter icon's decisions and the website icon's requests to the favicon loader.
class TestWebsiteIconModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void letterIcon_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("letters");
        const auto row = [](const char* name, const char* label, const char* letters) {
            QTest::newRow(name) << QString::fromUtf8(label) << QString::fromUtf8(letters);
        };
        row("lower case", "ab", "Ab");
        row("upper case", "AB", "Ab");
        row("upper then lower", "Ab", "Ab");
        row("single A", "A", "A");
        row("single B", "B", "B");
        row("single C", "C", "C");
        row("empty", "", "");
        row("accent kept on the capital", "énorme", "Én");
        row("decomposed accent is one character", "e\u0301x", "E\u0301x");
        row("digit then letter", "1password", "1p");
        // A letter outside the basic plane is two UTF-16 units and still takes its capital.
        row("letter of two units", "\U00010428\U00010429x", "\U00010400\U00010429");
    }
    void letterIcon()
    {
        QFETCH(QString, label);
        QFETCH(QString, letters);
        QCOMPARE(WebsiteIconLetters::letters(label), letters);
        // The colour comes from the whole title's scalar sum modulo three, not from the two letters.
        qint64 sum = 0;
        for (const char32_t scalar : label.toUcs4()) {
            sum += scalar;
        }
        const ColorName palette[] = { ColorName::qmPurpleDark, ColorName::qmPrimaryColor, ColorName::qmGreenColor };
        QCOMPARE(WebsiteIconLetters::color(label), palette[sum % 3]);
    }

    void namedColours()
    {
        QCOMPARE(WebsiteIconLetters::color(QStringLiteral("A")), ColorName::qmGreenColor);
        QCOMPARE(WebsiteIconLetters::color(QStringLiteral("B")), ColorName::qmPurpleDark);
        QCOMPARE(WebsiteIconLetters::color(QStringLiteral("C")), ColorName::qmPrimaryColor);
        QCOMPARE(WebsiteIconLetters::color(QString()), ColorName::qmPurpleDark);
        // The same title keeps its colour.
        QCOMPARE(WebsiteIconLetters::color(QStringLiteral("example.com")),
            WebsiteIconLetters::color(QStringLiteral("example.com")));
    }

    void copiedDetails_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        QTest::newRow("username") << "username"
                                  << "Username copied.";
        QTest::newRow("website") << "website"
                                 << "Website copied.";
        QTest::newRow("words") << "recovery CODE two"
                               << "Recovery Code Two copied.";
        // Only white space starts a word, as on the copy button of the one-time code.
        QTest::newRow("hyphen joins") << "one-time PASSWORD"
                                      << "One-time Password copied.";
        QTest::newRow("emoji inside a word")
            << QString::fromUtf8("wi\U0001F600FI") << QString::fromUtf8("Wi\U0001F600fi copied.");
        QTest::newRow("letter of two units")
            << QString::fromUtf8("\U00010428\U00010429 key") << QString::fromUtf8("\U00010400\U00010429 Key copied.");
    }
    void copiedDetails()
    {
        QFETCH(QString, title);
        QFETCH(QString, detail);
        QCOMPARE(FieldViewText::copiedDetail(title), detail);
    }

    void loaderRequests_data()
    {
        QTest::addColumn<bool>("iconsOn");
        QTest::addColumn<bool>("withLoader");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("forceReload");
        QTest::addColumn<bool>("failImage");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<bool>("loaded");
        const QString site = QStringLiteral("https://example.com/login");
        QTest::newRow("icons switched off: no request")
            << false << true << site << false << false << QStringList() << false;
        QTest::newRow("no loader registered") << true << false << site << false << false << QStringList() << false;
        QTest::newRow("no address") << true << true << QString() << false << false << QStringList() << false;
        QTest::newRow("loaded") << true << true << site << false << false << QStringList { "image " + site } << true;
        QTest::newRow("failure dropped") << true << true << site << false << true << QStringList { "image " + site }
                                         << false;
        QTest::newRow("failure reloaded when forced")
            << true << true << site << true << true << QStringList { "image " + site, "reload " + site } << true;
    }
    void loaderRequests()
    {
        QFETCH(bool, iconsOn);
        QFETCH(bool, withLoader);
        QFETCH(QString, url);
        QFETCH(bool, forceReload);
        QFETCH(bool, failImage);
        QFETCH(QStringList, calls);
        QFETCH(bool, loaded);
        auto settings = std::make_shared<platform::MemorySettingsStore>(QStringLiteral("group"));
        settings->setValue(SettingsKeys::loadWebsiteIcon, iconsOn);
        auto loader = std::make_shared<ScriptedIconLoader>();
        loader->failImage = failImage;
        WebsiteIconViewModel model(url.isEmpty() ? std::nullopt : std::optional(QUrl(url)), forceReload,
            WebsiteIconSources { withLoader ? loader : nullptr, settings });
        test::await(model.loadImage());
        QCOMPARE(loader->calls, calls);
        QCOMPARE(model.image().has_value(), loaded);
    }
};

QTEST_GUILESS_MAIN(TestWebsiteIconModel)
#include "TestWebsiteIconModel.moc"
