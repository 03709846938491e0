#include <QTest>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "platform/Clipboard/ClipboardFactory.h"
#include "platform/Clipboard/ClipboardWire.h"
#include "platform/Clipboard/linux/SystemClipboard.h"
#include "platform/Clipboard/memory/MemoryClipboard.h"

using namespace quillmar::platform;

class TestClipboard : public QObject {
    Q_OBJECT

private:
    static std::unique_ptr<Clipboard> make(const QString& kind)
    {
        if (kind == u"system") {
            return std::make_unique<SystemClipboard>();
        }
        return std::make_unique<MemoryClipboard>();
    }

private Q_SLOTS:
    void keepsTextUntilCleared_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("system") << QStringLiteral("system");
        QTest::newRow("memory") << QStringLiteral("memory");
    }
    void keepsTextUntilCleared()
    {
        QFETCH(QString, kind);
        const auto clipboard = make(kind);
        clipboard->setText(QStringLiteral("first"), false);
        QCOMPARE(clipboard->text(), QStringLiteral("first"));
        clipboard->setText(QStringLiteral("second"), true);
        QCOMPARE(clipboard->text(), QStringLiteral("second"));
        clipboard->clear();
        QCOMPARE(clipboard->text(), std::nullopt);
    }

    void secretsCarryThePasswordManagerHint()
    {
        SystemClipboard clipboard;
        const QString hint = QString::fromLatin1(ClipboardWire::PasswordManagerHintFormat);

        clipboard.setText(QStringLiteral("hunter2"), true);
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data);
        QCOMPARE(data->text(), QStringLiteral("hunter2"));
        QCOMPARE(data->data(hint), QByteArray("secret"));

        clipboard.setText(QStringLiteral("jane@example.com"), false);
        QVERIFY(!QGuiApplication::clipboard()->mimeData()->hasFormat(hint));
    }

    void factoryUsesTheDesktopClipboardInAGuiApplication()
    {
        const auto clipboard = makeClipboard();
        QVERIFY(qobject_cast<SystemClipboard*>(clipboard.get()));
    }
};

QTEST_MAIN(TestClipboard)
#include "TestClipboard.moc"
