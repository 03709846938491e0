#include <QTest>

#include <QAccessible>
#include <QJsonArray>
#include <QLabel>
#include <QToolButton>

#include "core/Account/User.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/ui/FocusableLabel.h"
#include "core/Foundation/Pasteboard.h"
#include "core/PasswordEditing/ui/PasskeyRowView.h"
#include "core/PasswordScreens/ui/AutofillDataView.h"
#include "core/PasswordScreens/ui/OTPCodeView.h"
#include "core/PasswordScreens/ui/PasswordAdditionalDataSection.h"
#include "core/PasswordScreens/ui/PasswordDetailView.h"
#include "core/PasswordScreens/ui/VaultObjectOTPCodeView.h"
#include "core/PasswordScreens/ui/VaultObjectSecureFieldView.h"
#include "core/PasswordScreens/ui/VaultObjectURLView.h"
#include "core/Vault/VaultObject.h"
#include "platform/Clipboard/memory/MemoryClipboard.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "tests/support/AccessibleControls.h"
#include "tests/support/DrawnContrast.h"
#include "tests/support/ManualClock.h"

using namespace quillmar;
using Permission = VaultUser::PermissionOptions;

namespace {

const UserId ViewHolder = *UserId::fromString(u"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");
const UserId ViewOwner = *UserId::fromString(u"1c7f2b5f-3d4e-4f60-9bac-1d2e3f4a5b6c");

AutofillData pinForm()
{
    return AutofillData(QJsonObject {
        { "initialUsername",
            QJsonObject { { "type", "email" }, { "label", "Email" }, { "value", "ann@example.com" } } },
        { "unclassifiedInputsData",
            QJsonArray { QJsonObject { { "type", "password" }, { "label", "PIN" }, { "value", "4321" } } } },
    });
}

} // namespace

// The read-only detail of one item: which sections and rows it builds from the item, and that it
// rebuilds only when what it shows changed.
class TestPasswordDetailView : public QObject {
    Q_OBJECT

    std::unique_ptr<platform::MemoryClipboard> m_clipboard;
    test::ManualClock m_clock;
    std::unique_ptr<Pasteboard> m_pasteboard;
    std::shared_ptr<User> m_user;

    std::unique_ptr<PasswordDetailView> viewOf(const std::shared_ptr<VaultObject>& object)
    {
        PasswordDetailView::Services services;
        services.model.settings = std::make_shared<platform::MemorySettingsStore>(u"view"_qs);
        services.model.makeBiometric = [] { return nullptr; };
        services.pasteboard = m_pasteboard.get();
        services.clipboard = m_clipboard.get();
        services.clock = &m_clock;
        services.openURL = [](const QUrl&) {};
        auto view = std::make_unique<PasswordDetailView>(object, m_user, services, nullptr, nullptr);
        view->resize(480, 800);
        return view;
    }

    // An item of the holder's with a password, a one-time code, two websites, a note and form inputs.
    std::shared_ptr<VaultObject> fullItem(Permission holderRight)
    {
        auto object = VaultObject::make(ViewHolder, u"ann"_qs, u"pw"_qs);
        object->setUsages({ VaultUsage(CredWeb(u"https://a.example.com"_qs, u"https://a.example.com/in"_qs, pinForm())),
            VaultUsage(CredWeb(u"intranet"_qs, u"intranet"_qs)),
            VaultUsage(CredOTPAuth::withURI(u"otpauth://totp/A:ann?secret=JBSWY3DPEHPK3PXP&period=30"_qs)) });
        object->setNote(u"Gate code 12"_qs);
        QList<VaultUser> users { VaultUser(ViewHolder, u"ann@example.com"_qs, u"Ann"_qs, holderRight) };
        if (holderRight != Permission::owner) {
            users.append(VaultUser(ViewOwner, u"bob@example.com"_qs, u"Bob"_qs, Permission::owner));
        }
        object->setUsers(users);
        return object;
    }

private Q_SLOTS:
    void init()
    {
        m_clipboard = std::make_unique<platform::MemoryClipboard>();
        m_pasteboard = std::make_unique<Pasteboard>(*m_clipboard, m_clock);
        m_user = User::make(u"ann@example.com"_qs, u"Ann"_qs, ViewHolder, {});
    }

    void showsEverySectionOfAFullItem()
    {
        auto view = viewOf(fullItem(Permission::owner));
        view->show();
        auto* title = view->findChild<FocusableLabel*>(u"detailTitle"_qs);
        QCOMPARE(title->text(), u"example.com"_qs);
        // Keyboard and screen-reader users reach the title and hear it.
        QCOMPARE(title->focusPolicy(), Qt::TabFocus);
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(title);
        QCOMPARE(read->role(), QAccessible::StaticText);
        QCOMPARE(read->text(QAccessible::Name), u"example.com"_qs);
        QVERIFY(view->findChild<VaultObjectSecureFieldView*>(u"passwordField"_qs));
        QVERIFY(view->findChild<VaultObjectOTPCodeView*>());
        const auto urls = view->findChildren<VaultObjectURLView*>();
        QCOMPARE(urls.size(), 2);
        QVERIFY(urls[0]->openButton());
        QVERIFY(!urls[1]->openButton());
        QCOMPARE(view->findChild<QLabel*>(u"noteText"_qs)->text(), u"Gate code 12"_qs);
        const auto forms = view->findChildren<AutofillDataView*>();
        QCOMPARE(forms.size(), 1);
        QCOMPARE(forms.constFirst()->rowCount(), 2);
    }

    // The card is outlined and filled as drawn, and what it holds is drawn by the application's own
    // style: under a style sheet, each widget inside would be polished, measured and painted through
    // Qt's much slower style-sheet style every time an item is shown.
    void theCardIsDrawnWithoutAStyleSheetOverItsContent()
    {
        auto view = viewOf(fullItem(Permission::owner));
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        auto* card = view->findChild<QFrame*>(u"detailCard"_qs);
        QVERIFY(card);
        const QImage image = card->grab().toImage();
        const int middle = image.height() / 2;
        QCOMPARE(image.pixelColor(0, middle).rgb(), colorOf(ColorName::listSeparator).rgb());
        QCOMPARE(image.pixelColor(4, middle).rgb(), colorOf(ColorName::containerColor).rgb());
        QCOMPARE(card->contentsRect(), card->rect().adjusted(1, 1, -1, -1));
        QVERIFY(!card->style()->inherits("QStyleSheetStyle"));
        // The lines between the rows keep the separator colour.
        const QList<QFrame*> frames = card->findChildren<QFrame*>();
        const auto line = std::find_if(
            frames.cbegin(), frames.cend(), [](const QFrame* frame) { return frame->frameShape() == QFrame::HLine; });
        QVERIFY(line != frames.cend());
        const QImage lineImage = (*line)->grab().toImage();
        QCOMPARE(lineImage.pixelColor(lineImage.width() / 2, lineImage.height() / 2).rgb(),
            colorOf(ColorName::listSeparator).rgb());
        const QList<QLabel*> titles = card->findChildren<QLabel*>(u"fieldTitle"_qs);
        QVERIFY(!titles.isEmpty());
        for (const QLabel* title : titles) {
            QVERIFY(!title->style()->inherits("QStyleSheetStyle"));
        }
    }

    void withoutTheViewRightNoSecretCanBeRevealed_data()
    {
        QTest::addColumn<quint32>("right");
        QTest::addColumn<bool>("revealable");
        QTest::newRow("owner") << Permission::owner.rawValue() << true;
        QTest::newRow("use and view") << Permission { Permission::use, Permission::view }.rawValue() << true;
        QTest::newRow("use only") << Permission::use.rawValue() << false;
    }

    void withoutTheViewRightNoSecretCanBeRevealed()
    {
        QFETCH(quint32, right);
        QFETCH(bool, revealable);
        auto view = viewOf(fullItem(Permission(right)));
        view->show();
        const auto secrets = view->findChildren<VaultObjectSecureFieldView*>();
        QCOMPARE(secrets.size(), 2); // the password and the form's PIN
        for (VaultObjectSecureFieldView* secret : secrets) {
            QCOMPARE(secret->showButton() != nullptr, revealable);
            QTest::mouseClick(secret, Qt::LeftButton);
        }
        // A copy of an unrevealable secret never happens.
        QCOMPARE(m_clipboard->text().has_value(), revealable);
    }

    // The unframed section under the card, in each of its shapes: its parts top to bottom, inset by
    // the fields' padding; a title given as text is shown as it stands, markup included.
    void anUnframedSectionStacksWhatItIsGiven_data()
    {
        QTest::addColumn<bool>("withHeader");
        QTest::addColumn<bool>("withFooter");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("header, content, footer")
            << true << true << QStringList { u"header"_qs, u"content"_qs, u"footer"_qs };
        QTest::newRow("content only") << false << false << QStringList { u"content"_qs };
        QTest::newRow("content and footer") << false << true << QStringList { u"content"_qs, u"footer"_qs };
        QTest::newRow("header and content") << true << false << QStringList { u"header"_qs, u"content"_qs };
    }

    void anUnframedSectionStacksWhatItIsGiven()
    {
        QFETCH(bool, withHeader);
        QFETCH(bool, withFooter);
        QFETCH(QStringList, parts);
        const auto part = [](const QString& name) {
            auto* widget = new QLabel(name);
            widget->setObjectName(name);
            return widget;
        };
        PasswordAdditionalDataSection section(
            part(u"content"_qs), withHeader ? part(u"header"_qs) : nullptr, withFooter ? part(u"footer"_qs) : nullptr);
        QStringList stacked;
        for (int i = 0; i < section.layout()->count(); ++i) {
            stacked.append(section.layout()->itemAt(i)->widget()->objectName());
        }
        QCOMPARE(stacked, parts);
        QCOMPARE(section.layout()->contentsMargins(), QMargins(10, 10, 10, 10));

        PasswordAdditionalDataSection titled(u"<b>Extra</b> & more"_qs, part(u"content"_qs));
        auto* title = qobject_cast<QLabel*>(titled.layout()->itemAt(0)->widget());
        QVERIFY(title);
        QCOMPARE(title->text(), u"<b>Extra</b> & more"_qs);
        QCOMPARE(title->textFormat(), Qt::PlainText);
        QCOMPARE(titled.layout()->itemAt(1)->widget()->objectName(), u"content"_qs);
        QCOMPARE(titled.layout()->count(), 2);
    }

    // The one-time code's copy button holds the whole line: the pointer over the ring or the seconds
    // tints the code (the seconds keep their colour), and a click on either copies the plain digits, as
    // one on the code does. The seconds sit 2 points closer to the ring than the ring to the code.
    void aClickOnTheRingOrTheSecondsCopiesTheCode()
    {
        auto view = viewOf(fullItem(Permission::owner));
        view->setPalette(darkPalette());
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        auto* code = view->findChild<OTPCodeView*>();
        QVERIFY(code && code->code());
        auto* digits = code->findChild<QLabel*>(u"otpDigits"_qs);
        auto* seconds = code->findChild<QLabel*>(u"otpSeconds"_qs);
        const auto drawnIn = [](QLabel* label) {
            const QImage drawn = label->grab().toImage();
            return test::drawnTextColour(drawn, drawn.rect());
        };
        QVERIFY(test::nearColour(drawnIn(digits), colorOf(ColorName::primary), 24));
        for (const QString& part : { u"otpRing"_qs, u"otpSeconds"_qs }) {
            auto* target = code->findChild<QWidget*>(part);
            QVERIFY(target && target->isVisible());
            const QPoint at = target->mapTo(view.get(), target->rect().center());
            QTest::mouseMove(view->windowHandle(), at);
            QTRY_VERIFY(test::nearColour(drawnIn(digits), colorOf(ColorName::accentColor), 24));
            QVERIFY(test::nearColour(drawnIn(seconds), colorOf(ColorName::primary), 24));
            m_clipboard->clear();
            // Through the window, which hands the click to the widget under the pointer.
            QTest::mouseClick(view->windowHandle(), Qt::LeftButton, {}, at);
            QCOMPARE(m_clipboard->text(), std::optional(code->code()->code));
        }
        // The ring's 10-point frame, inside the stroke drawn around it.
        const QRect ring = code->findChild<QWidget*>(u"otpRing"_qs)->geometry().adjusted(2, 2, -2, -2);
        QCOMPARE(ring.width(), 10);
        QCOMPARE(ring.left() - digits->geometry().right() - 1, 8);
        QCOMPARE(seconds->geometry().left() - ring.right() - 1, 6);
    }

    void everyControlIsNamedAndReachedByTab()
    {
        auto view = viewOf(fullItem(Permission::owner));
        QCOMPARE(test::accessibilityProblems(*view), QStringList());
    }

    void aChangeThatShowsNothingNewKeepsTheRows()
    {
        auto object = fullItem(Permission::owner);
        auto view = viewOf(object);
        view->show();
        auto* password = view->findChild<VaultObjectSecureFieldView*>(u"passwordField"_qs);
        QTest::mouseClick(password->showButton(), Qt::LeftButton);
        QVERIFY(password->isShowingPassword());
        object->toggleFavorite();
        QCoreApplication::processEvents();
        QCOMPARE(view->findChild<VaultObjectSecureFieldView*>(u"passwordField"_qs), password);
        QVERIFY(password->isShowingPassword());

        // A new password is a new row.
        object->setPassword(u"new"_qs);
        QCoreApplication::processEvents();
        QTRY_VERIFY(view->findChild<VaultObjectSecureFieldView*>(u"passwordField"_qs) != password);
    }
};

QTEST_MAIN(TestPasswordDetailView)
#include "TestPasswordDetailView.moc"
