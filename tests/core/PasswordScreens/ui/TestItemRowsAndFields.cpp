#include <QTest>

#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/DesignKit/BannerKeys.h"
#include "core/DesignKit/BannerView.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/ui/CenteringLabel.h"
#include "core/DesignKit/ui/FavoriteIcon.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/Foundation/Pasteboard.h"
#include "core/PasswordScreens/ui/AutofillDataView.h"
#include "core/PasswordScreens/ui/HTMLInputFieldDataView.h"
#include "core/PasswordScreens/ui/VaultObjectItemView.h"
#include "core/PasswordScreens/ui/VaultObjectItemViewContainer.h"
#include "core/PasswordScreens/ui/VaultObjectRowView.h"
#include "core/PasswordScreens/ui/VaultObjectSecureFieldView.h"
#include "core/PasswordScreens/ui/VaultObjectURLView.h"
#include "core/PasswordScreens/ui/VaultObjectUsernameView.h"
#include "core/PasswordScreens/ui/WebsiteIcon.h"
#include "core/PasswordScreens/ui/WebsiteNameIcon.h"
#include "core/Vault/VaultObject.h"
#include "core/PasswordScreens/WebsiteIconLetters.h"
#include "platform/Clipboard/memory/MemoryClipboard.h"
#include "tests/support/AccessibleControls.h"
#include "tests/support/DrawnContrast.h"
#include "tests/support/ManualClock.h"
#include "tests/support/SettledCenter.h"

using namespace quillmar;
using namespace std::chrono_literals;
using Action = VaultObjectSecureFieldView::Action;

namespace {

struct BannerLog {
    BannerLog()
        : token(NotificationCenter::defaultCenter().observe(
            BannerKeys::ShowBanner.toString(), &context, [this](const Notification& note) {
                banners.append(note.userInfo.value(BannerKeys::DataKey.toString()).value<BannerData>().detail);
            }))
    {
    }
    QObject context;
    QStringList banners;
    ObservationToken token;
};

std::shared_ptr<VaultObject> item(const QString& username, const QString& url)
{
    auto object = VaultObject::make(UserId { QUuid::createUuid() }, username, QStringLiteral("pw"));
    if (!url.isEmpty()) {
        object->setUsages({ VaultUsage(CredWeb(url, QString())) });
    }
    return object;
}

} // namespace

// The item's field views (copy, banners, the secret's gate and clearing) and the list row, on the
// memory clipboard and a manual clock.
class TestItemRowsAndFields : public QObject {
    Q_OBJECT

    platform::MemoryClipboard m_clipboard;
    test::ManualClock m_clock;
    std::unique_ptr<Pasteboard> m_pasteboard;
    std::unique_ptr<QWidget> m_window;
    // The gate's requests; completions wait here until the test runs them.
    QList<Action> m_gateRequests;
    QList<std::function<void()>> m_completions;

    template <typename T> T* place(T* widget)
    {
        m_window->layout()->addWidget(widget);
        m_window->show();
        return widget;
    }
    VaultObjectSecureFieldView::Gate gate()
    {
        return [this](Action action, std::function<void()> completion) {
            m_gateRequests.append(action);
            m_completions.append(std::move(completion));
        };
    }

private Q_SLOTS:
    void init()
    {
        m_clipboard.clear();
        m_pasteboard = std::make_unique<Pasteboard>(m_clipboard, m_clock);
        m_window = std::make_unique<QWidget>();
        new QVBoxLayout(m_window.get());
        m_gateRequests.clear();
        m_completions.clear();
    }
    void cleanup() { m_window.reset(); }

    void plainFieldsCopyAndConfirm_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        QTest::newRow("username") << "username"
                                  << "Username copied.";
        QTest::newRow("website") << "website"
                                 << "Website copied.";
    }
    void plainFieldsCopyAndConfirm()
    {
        QFETCH(QString, title);
        QFETCH(QString, detail);
        BannerLog log;
        VaultObjectItemViewContainer* field = nullptr;
        if (title == u"username") {
            field = place(new VaultObjectUsernameView(item(QStringLiteral("ann"), QString()), *m_pasteboard));
        } else {
            field = place(new VaultObjectURLView(
                title, QStringLiteral("https://example.com"), true, *m_pasteboard, [](const QUrl&) {}));
        }
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(m_clipboard.text(), field->value());
        QVERIFY(!m_clipboard.isSecret());
        QTRY_COMPARE(log.banners, QStringList { detail });
        // Nothing clears a plain copy later.
        m_clock.advance(5min);
        QCOMPARE(m_clipboard.text(), field->value());
    }

    void fieldWithoutValueNeitherHighlightsNorCopies()
    {
        BannerLog log;
        auto* note = place(new VaultObjectItemViewContainer(
            QStringLiteral("note"), std::nullopt, new QLabel(QStringLiteral("a note")), *m_pasteboard));
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QCoreApplication::sendEvent(note, &enter);
        QVERIFY(!note->isHovered());
        QTest::mouseClick(note, Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(m_clipboard.text(), std::nullopt);
        QVERIFY(test::settled(NotificationCenter::defaultCenter()));
        QVERIFY(log.banners.isEmpty());

        auto* plain = place(new VaultObjectItemView(QStringLiteral("title"), QStringLiteral("Bank"), *m_pasteboard));
        QCoreApplication::sendEvent(plain, &enter);
        QVERIFY(plain->isHovered());
    }

    void openButtonOnlyForWebAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("isURL");
        QTest::addColumn<QString>("opened");
        QTest::newRow("plain scheme made secure") << "http://example.com/a" << true << "https://example.com/a";
        QTest::newRow("bare host") << "example.com" << true << "https://example.com";
        QTest::newRow("script is never opened") << "javascript:alert(1)" << true << "";
        QTest::newRow("not a web address: no button") << "my home router" << false << "";
    }
    void openButtonOnlyForWebAddresses()
    {
        QFETCH(QString, url);
        QFETCH(bool, isURL);
        QFETCH(QString, opened);
        QList<QUrl> openedUrls;
        auto* view = place(new VaultObjectURLView(QStringLiteral("website"), url, isURL, *m_pasteboard,
            [&openedUrls](const QUrl& u) { openedUrls.append(u); }));
        QCOMPARE(view->openButton() != nullptr, isURL);
        if (!isURL) {
            return;
        }
        QCOMPARE(view->openButton()->accessibleName(), QStringLiteral("Open website"));
        QTest::mouseClick(view->openButton(), Qt::LeftButton);
        QCOMPARE(openedUrls.size(), opened.isEmpty() ? 0 : 1);
        if (!opened.isEmpty()) {
            QCOMPARE(openedUrls.first().toString(), opened);
        }
        // Opening copies nothing.
        QCOMPARE(m_clipboard.text(), std::nullopt);
    }

    void secretIsCopiedOnlyThroughTheGateAndClearedIfUnchanged()
    {
        BannerLog log;
        auto* field = place(new VaultObjectSecureFieldView(
            VaultObjectSecureFieldView::Password {}, QStringLiteral("hunter2"), true, gate(), *m_pasteboard));
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(m_gateRequests, QList<Action> { Action::copyPassword });
        QCOMPARE(m_clipboard.text(), std::nullopt);

        m_completions.takeFirst()();
        QCOMPARE(m_clipboard.text(), QStringLiteral("hunter2"));
        QVERIFY(m_clipboard.isSecret());
        QVERIFY(!field->isShowingPassword());
        QTRY_COMPARE(log.banners, QStringList { "Password copied" });
        m_clock.advance(29s);
        QCOMPARE(m_clipboard.text(), QStringLiteral("hunter2"));
        m_clock.advance(1s);
        QCOMPARE(m_clipboard.text(), std::nullopt);

        // Something copied in between stays.
        m_gateRequests.clear();
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(2, 2));
        m_completions.takeFirst()();
        m_clipboard.simulateExternalCopy(QStringLiteral("notes"));
        m_clock.advance(30s);
        QCOMPARE(m_clipboard.text(), QStringLiteral("notes"));
    }

    void revealPassesTheGateHidingDoesNot()
    {
        auto* field = place(new VaultObjectSecureFieldView(
            VaultObjectSecureFieldView::Password {}, QStringLiteral("hunter2"), true, gate(), *m_pasteboard));
        QVERIFY(field->showButton());
        QCOMPARE(field->showButton()->accessibleName(), QStringLiteral("Show password"));
        QTest::mouseClick(field->showButton(), Qt::LeftButton);
        QCOMPARE(m_gateRequests, QList<Action> { Action::showPassword });
        QVERIFY(!field->isShowingPassword());
        m_completions.takeFirst()();
        QVERIFY(field->isShowingPassword());
        QCOMPARE(field->findChild<QLabel*>(QStringLiteral("revealedSecret"))->text(), QStringLiteral("hunter2"));
        // A screen reader hears that it is shown and what the button does now, never the secret.
        QCOMPARE(test::spokenName(field), QStringLiteral("password, shown"));
        QCOMPARE(test::spokenName(field->showButton()), QStringLiteral("Hide password"));
        QCOMPARE(
            test::spokenName(field->findChild<QLabel*>(QStringLiteral("revealedSecret"))), QStringLiteral("password"));

        // Revealed: a click copies at once, and hiding needs no gate.
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(m_clipboard.text(), QStringLiteral("hunter2"));
        QTest::mouseClick(field->showButton(), Qt::LeftButton);
        QVERIFY(!field->isShowingPassword());
        QCOMPARE(m_gateRequests.size(), 1);
        QCOMPARE(test::spokenName(field), QStringLiteral("password, hidden"));
    }

    // A stored form shows the initial username, the unclassified inputs, then the usernames, one row
    // each in stored order; an empty input shows nothing, and a password input's reveal passes the gate.
    void storedFormShowsOneRowPerInputInOrder()
    {
        const auto input = [](const QString& type, const QString& label, const QString& value) {
            QJsonObject dictionary { { u"value"_qs, value } };
            if (!type.isEmpty()) {
                dictionary.insert(u"type"_qs, type);
            }
            if (!label.isEmpty()) {
                dictionary.insert(u"label"_qs, label);
            }
            return HTMLInputField(dictionary);
        };
        AutofillData data;
        data.setAllUsernames({ input(u"text"_qs, u"u2"_qs, u"c"_qs) });
        data.setUnclassifiedInputsData({ input(u"password"_qs, u"PIN"_qs, u"4321"_qs), input({}, {}, {}),
            input(u"url"_qs, u"Home"_qs, u"intranet"_qs) });
        data.setInitialUsername(input(u"email"_qs, u"login"_qs, u"me@example.com"_qs));

        auto* form = place(new AutofillDataView(data, true, gate(), *m_pasteboard));
        const QList<HTMLInputFieldDataView*> inputs = form->findChildren<HTMLInputFieldDataView*>();
        QCOMPARE(inputs.size(), 5);
        QStringList shown;
        for (const HTMLInputFieldDataView* view : inputs) {
            QCOMPARE(view->isVisibleTo(form), view->row() != nullptr);
            if (view->row()) {
                shown.append(view->input().viewLabel());
            }
        }
        QCOMPARE(shown, (QStringList { u"login"_qs, u"PIN"_qs, u"Home"_qs, u"u2"_qs }));
        QCOMPARE(form->rowCount(), 4);

        auto* secret = qobject_cast<VaultObjectSecureFieldView*>(inputs.at(1)->row());
        QVERIFY(secret);
        QCOMPARE(secret->title(), u"PIN"_qs);
        QVERIFY(!secret->isShowingPassword());
        QTest::mouseClick(secret->showButton(), Qt::LeftButton);
        QCOMPARE(m_gateRequests, QList<Action> { Action::showPassword });
        // An address without a dot is shown but not offered for opening.
        auto* address = qobject_cast<VaultObjectURLView*>(inputs.at(3)->row());
        QVERIFY(address);
        QVERIFY(!address->openButton());
    }

    void withoutViewRightThereIsNoShowAndNoClick()
    {
        auto* field = place(new VaultObjectSecureFieldView(
            VaultObjectSecureFieldView::Password {}, QStringLiteral("hunter2"), false, gate(), *m_pasteboard));
        QVERIFY(!field->showButton());
        QVERIFY(!field->findChild<QWidget*>(QStringLiteral("divider")));
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(2, 2));
        QTest::keyClick(field, Qt::Key_Space);
        QVERIFY(m_gateRequests.isEmpty());
        QCOMPARE(m_clipboard.text(), std::nullopt);
    }

    void strengthOnlyForANonEmptyPassword_data()
    {
        QTest::addColumn<bool>("passwordType");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<bool>("rated");
        QTest::newRow("password") << true << "hunter2" << true;
        QTest::newRow("empty password") << true << "" << false;
        QTest::newRow("custom secret") << false << "1234" << false;
    }
    void strengthOnlyForANonEmptyPassword()
    {
        QFETCH(bool, passwordType);
        QFETCH(QString, secret);
        QFETCH(bool, rated);
        const VaultObjectSecureFieldView::FieldType type = passwordType
            ? VaultObjectSecureFieldView::FieldType(VaultObjectSecureFieldView::Password {})
            : VaultObjectSecureFieldView::FieldType(VaultObjectSecureFieldView::Custom { QStringLiteral("PIN") });
        auto* field = place(new VaultObjectSecureFieldView(type, secret, true, gate(), *m_pasteboard));
        QCOMPARE(field->findChild<QLabel*>(QStringLiteral("strengthLabel"))->isVisible(), rated);
        QCOMPARE(field->findChild<QWidget*>(QStringLiteral("divider"))->isVisible(), rated);
        QCOMPARE(field->title(), passwordType ? QStringLiteral("password") : QStringLiteral("PIN"));
    }

    // Each of the three letter-icon colours carries its letters at a readable contrast.
    void letterIconReadsOnItsColour_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<ColorName>("background");
        QTest::newRow("green") << "A" << ColorName::qmGreenColor;
        QTest::newRow("purple") << "B" << ColorName::qmPurpleDark;
        QTest::newRow("primary") << "C" << ColorName::qmPrimaryColor;
    }
    void letterIconReadsOnItsColour()
    {
        QFETCH(QString, title);
        QFETCH(ColorName, background);
        QCOMPARE(WebsiteIconLetters::color(title), background);
        auto* icon = place(new WebsiteNameIcon(title));
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        const QImage drawn = icon->grab().toImage();
        const QRect inner = drawn.rect().adjusted(4, 4, -4, -4);
        QVERIFY(test::nearColour(test::commonColour(drawn, inner), colorOf(background)));
        QVERIFY2(
            test::drawnContrast(drawn, inner) >= 4.5, qPrintable(QString::number(test::drawnContrast(drawn, inner))));
    }

    void rowFollowsItsItem()
    {
        const auto object = item(QStringLiteral("ann"), QStringLiteral("https://www.example.com/login"));
        auto* row = place(new VaultObjectRowView(object, WebsiteIconSources {}));
        const auto text = [row](const char* name) { return row->findChild<QLabel*>(QLatin1String(name))->text(); };
        QCOMPARE(text("rowTitle"), object->title());
        QCOMPARE(text("rowUsername"), QStringLiteral("ann"));
        auto* favorite = row->findChild<FavoriteIcon*>();
        QVERIFY(favorite && !favorite->isVisible());
        // Without a registered loader: the letter icon.
        QVERIFY(!row->icon()->showsWebsiteImage());
        QCOMPARE(row->findChild<WebsiteNameIcon*>()->text().size(), 2);

        object->setUsername(QStringLiteral("bob"));
        object->toggleFavorite();
        QCOMPARE(text("rowUsername"), QStringLiteral("bob"));
        QVERIFY(favorite->isVisible());

        auto* trailing = new QLabel(QStringLiteral(">"));
        auto* custom = place(new VaultObjectRowView(object, WebsiteIconSources {}, trailing));
        QVERIFY(!custom->findChild<FavoriteIcon*>());
        QVERIFY(custom->isAncestorOf(trailing));

        // Laid out by the shared centring label: the title starts after the icon column and its gap.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        auto* label = row->findChild<CenteringLabel*>();
        QVERIFY(label && label->isAncestorOf(row->icon()));
        QCOMPARE(row->findChild<QLabel*>(QStringLiteral("rowTitle"))->mapTo(label, QPoint()).x(), 22 + 16);
    }

    // The address reads on the detail's card and the field's container, and turns to the accent under
    // the pointer; text that is no address is in the primary colour.
    void addressTakesItsColourByState_data()
    {
        QTest::addColumn<bool>("isURL");
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<ColorName>("colour");
        QTest::newRow("address") << true << false << ColorName::blue;
        QTest::newRow("address under the pointer") << true << true << ColorName::accentColor;
        QTest::newRow("not an address") << false << false << ColorName::primary;
        QTest::newRow("not an address, under the pointer") << false << true << ColorName::accentColor;
    }
    void addressTakesItsColourByState()
    {
        QFETCH(bool, isURL);
        QFETCH(bool, hovered);
        QFETCH(ColorName, colour);
        auto* view = place(new VaultObjectURLView(
            QStringLiteral("website"), QStringLiteral("example.com"), isURL, *m_pasteboard, [](const QUrl&) {}));
        if (hovered) {
            QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
            QCoreApplication::sendEvent(view, &enter);
        }
        auto* text = view->findChild<QLabel*>(QStringLiteral("fieldValue"));
        const QColor drawn = text->palette().color(QPalette::WindowText);
        QCOMPARE(drawn, colorOf(colour));
        for (const ColorName under : { ColorName::containerColor, ColorName::inputContainerColor }) {
            QVERIFY2(
                contrastRatio(drawn, colorOf(under)) >= MinimumTextContrast, qPrintable(rawValue(under).toString()));
        }
    }

    // The secret's value, masked or revealed, takes the accent while the pointer is over the caption and
    // value; over the show button it stays in the primary colour. Checked on the dots as drawn.
    void secretValueTakesTheAccentUnderThePointer()
    {
        m_window->setPalette(darkPalette());
        auto* field = place(new VaultObjectSecureFieldView(
            VaultObjectSecureFieldView::Password {}, QStringLiteral("hunter2"), true, gate(), *m_pasteboard));
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        auto* masked = field->findChild<QWidget*>(QStringLiteral("maskedSecret"));
        const auto dotsColour = [&] {
            const QImage drawn = masked->grab().toImage();
            return test::drawnTextColour(drawn, drawn.rect());
        };
        const auto pointAt = [field](QPoint at) {
            QMouseEvent move(QEvent::MouseMove, at, field->mapToGlobal(at), Qt::NoButton, {}, {});
            QCoreApplication::sendEvent(field, &move);
        };
        QVERIFY(test::nearColour(dotsColour(), colorOf(ColorName::primary), 40));
        pointAt(masked->geometry().center());
        QVERIFY(test::nearColour(dotsColour(), colorOf(ColorName::accentColor), 40));
        pointAt(field->showButton()->geometry().center());
        QVERIFY(test::nearColour(dotsColour(), colorOf(ColorName::primary), 40));

        pointAt(masked->geometry().center());
        QTest::mouseClick(field->showButton(), Qt::LeftButton);
        m_completions.takeFirst()();
        auto* revealed = field->findChild<QLabel*>(QStringLiteral("revealedSecret"));
        pointAt(revealed->geometry().center());
        QCOMPARE(revealed->palette().color(QPalette::WindowText), colorOf(ColorName::accentColor));
    }
};

QTEST_MAIN(TestItemRowsAndFields)
#include "TestItemRowsAndFields.moc"
