#include <QTest>

#include <QAccessible>
#include <QApplication>
#include <QLabel>

#include "core/DesignKit/ui/FocusableLabel.h"
#include "core/DesignKit/ui/TextColor.h"

using namespace quillmar;

namespace {

struct Shown {
    QString text;
    qreal points = 0;
    bool bold = false;
    Qt::Alignment alignment;
    Qt::LayoutDirection direction = Qt::LeftToRight;
};

template <typename Label> void dress(Label& label, const Shown& shown)
{
    QFont font = QApplication::font();
    font.setPointSizeF(shown.points);
    font.setBold(shown.bold);
    label.setFont(font);
    label.setAlignment(shown.alignment);
    label.setLayoutDirection(shown.direction);
    setTextColor(&label, QColor(0x33, 0x55, 0x99));
}

} // namespace

class TestFocusableLabel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The label takes the place and the pixels that a plain `QLabel` of the same text gives it: at its
    // own size and in a wider place, left and centred, right to left, in a fallback font, on two lines.
    void looksAsAPlainLabel()
    {
        const QStringList texts { u"Bench item"_qs, u"No one has access to this password"_qs, u"كلمة سر طويلة للبنك"_qs,
            u"abc שלום 123"_qs, u"漢字 パスワード ✓"_qs, u"<b>not markup</b> &amp;"_qs, u"line\nbreak"_qs };
        const std::pair<Qt::Alignment, QString> alignments[] {
            { Qt::AlignLeft | Qt::AlignVCenter, u"left"_qs },
            { Qt::AlignCenter, u"centre"_qs },
        };
        for (const auto& [points, bold] : { std::pair { 10.0, false }, std::pair { 17.0, true } }) {
            for (const Qt::LayoutDirection direction : { Qt::LeftToRight, Qt::RightToLeft }) {
                for (const auto& [alignment, placed] : alignments) {
                    for (const QString& text : texts) {
                        const Shown shown { text, points, bold, alignment, direction };
                        QLabel plain(text);
                        plain.setTextFormat(Qt::PlainText);
                        dress(plain, shown);
                        FocusableLabel label(text);
                        dress(label, shown);
                        const QByteArray row
                            = QStringLiteral("%1 pt%2, %3, %4, \"%5\"")
                                  .arg(points)
                                  .arg(bold ? u" bold"_qs : QString())
                                  .arg(direction == Qt::LeftToRight ? u"ltr"_qs : u"rtl"_qs, placed, text)
                                  .toUtf8();
                        QVERIFY2(label.sizeHint() == plain.sizeHint(), row.constData());
                        QVERIFY2(label.minimumSizeHint() == plain.minimumSizeHint(), row.constData());
                        QVERIFY2(label.sizePolicy() == plain.sizePolicy(), row.constData());
                        for (const QSize size : { plain.sizeHint(), plain.sizeHint() + QSize(90, 14) }) {
                            plain.resize(size);
                            label.resize(size);
                            QVERIFY2(label.grab().toImage() == plain.grab().toImage(),
                                QByteArray(row + " at " + QByteArray::number(size.width())).constData());
                        }
                    }
                }
            }
        }
    }

    // A changed text or font is measured and drawn anew; disabled, it is drawn as a disabled label is.
    void followsChanges()
    {
        QLabel plain(u"Short"_qs);
        plain.setTextFormat(Qt::PlainText);
        FocusableLabel label(u"Short"_qs);
        const QSize shortHint = label.sizeHint();
        for (QWidget* widget : { static_cast<QWidget*>(&plain), static_cast<QWidget*>(&label) }) {
            QFont font = widget->font();
            font.setPointSize(15);
            widget->setFont(font);
            widget->setEnabled(false);
        }
        plain.setText(u"A title grown much longer"_qs);
        label.setText(u"A title grown much longer"_qs);
        QCOMPARE_GT(label.sizeHint().width(), shortHint.width());
        QCOMPARE(label.sizeHint(), plain.sizeHint());
        plain.resize(plain.sizeHint());
        label.resize(plain.sizeHint());
        QVERIFY(label.grab().toImage() == plain.grab().toImage());
    }

    // Tab reaches it, and a screen reader hears static text named by the text, or by the name given.
    void reachedByTabAndRead()
    {
        QWidget window;
        auto* label = new FocusableLabel(u"example.com"_qs, &window);
        auto* after = new QLabel(u"not a stop"_qs, &window);
        after->move(0, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), label);

        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(label);
        QVERIFY(read);
        QCOMPARE(read->role(), QAccessible::StaticText);
        QCOMPARE(read->text(QAccessible::Name), u"example.com"_qs);
        QVERIFY(read->state().focusable);
        QVERIFY(read->state().focused);
        label->setText(u"example.org"_qs);
        QCOMPARE(read->text(QAccessible::Name), u"example.org"_qs);
        label->setAccessibleName(u"Title"_qs);
        QCOMPARE(read->text(QAccessible::Name), u"Title"_qs);
    }
};

QTEST_MAIN(TestFocusableLabel)
#include "TestFocusableLabel.moc"
