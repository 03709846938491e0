#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QIcon>
#include <QTest>

#include "app/Shell/ui/CaseIterableMenu.h"
#include "app/Onboarding/ui/PromptSetupAutofillView.h"
#include "app/Settings/SettingsViewModel.h"
#include "app/Settings/ui/ExtensionSettingsView.h"
#include "app/Settings/ui/MacSettingsView.h"
#include "app/Settings/ui/SettingsView.h"
#include "app/Shell/ui/ConditionalToggle.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/Foundation/SettingsKeys.h"
#include "core/DesignKit/BannerView.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/Spacing.h"
#include "core/DesignKit/ui/Headline.h"
#include "core/DesignKit/ui/BannerHost.h"
#include "core/DesignKit/ui/WindowOpener.h"
#include "core/DesignKit/ui/IconRegistry.h"
#include "core/Foundation/WebLinks.h"
#include "platform/Keyboard/memory/MemoryKeyboard.h"
#include "platform/LoginItem/memory/MemoryLoginItem.h"
#include "platform/Safari/linux/UnavailableSafariExtensionHost.h"
#include "platform/Safari/memory/MemorySafariExtensionHost.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "platform/UrlOpener/memory/RecordingUrlOpener.h"
#include "tests/support/DrawnContrast.h"
#include "tests/support/ManualClock.h"
#include "tests/support/SettledCenter.h"
#include "tests/support/TextGap.h"

using namespace quillmar;
using Status = ExtensionSettingsView::SafariExtensionStatus;

class TestSettingsWindow : public QObject {
    Q_OBJECT

    std::shared_ptr<platform::MemorySettingsStore> m_group;
    std::shared_ptr<platform::MemorySettingsStore> m_standard;
    std::shared_ptr<AppSettings> m_settings;
    std::shared_ptr<platform::MemoryLoginItem> m_loginItem;
    std::shared_ptr<platform::MemoryKeyboard> m_keyboard;
    std::shared_ptr<platform::RecordingUrlOpener> m_urlOpener;
    std::shared_ptr<platform::MemorySafariExtensionHost> m_safari;
    test::ManualClock m_clock;
    NotificationCenter m_center;

    SettingsView* general()
    {
        return new SettingsView(new SettingsViewModel(m_settings, m_loginItem, m_keyboard, {}), nullptr);
    }

    template <typename T> static T* find(QWidget* root, const char* name)
    {
        T* found = root->findChild<T*>(QString::fromLatin1(name));
        if (!found) {
            qFatal("no widget %s", name);
        }
        return found;
    }

private Q_SLOTS:
    void init()
    {
        m_group = std::make_shared<platform::MemorySettingsStore>(QStringLiteral("group"));
        m_standard = std::make_shared<platform::MemorySettingsStore>(QStringLiteral("standard"));
        m_settings = std::make_shared<AppSettings>(m_group, m_standard);
        m_loginItem = std::make_shared<platform::MemoryLoginItem>();
        m_keyboard = std::make_shared<platform::MemoryKeyboard>();
        m_urlOpener = std::make_shared<platform::RecordingUrlOpener>();
        m_safari = std::make_shared<platform::MemorySafariExtensionHost>();
    }

    void theWindowOpensOnGeneralWithTwoTabs()
    {
        auto* extension = new ExtensionSettingsView(m_urlOpener, m_group, m_safari);
        MacSettingsView window(general(), extension, m_center, m_clock);
        QCOMPARE(window.tabs()->count(), 2);
        QCOMPARE(window.tabs()->tabText(0), QStringLiteral("General"));
        QCOMPARE(window.tabs()->tabText(1), QStringLiteral("Extension"));
        QCOMPARE(window.tabs()->currentIndex(), 0);
        // The tabs' symbols come with the application, whatever icon theme the desktop has (if any),
        // and tell the two tabs apart.
        QIcon::setThemeName(QStringLiteral("no-such-theme"));
        MacSettingsView themeless(
            general(), new ExtensionSettingsView(m_urlOpener, m_group, m_safari), m_center, m_clock);
        const QImage generalSymbol = themeless.tabs()->tabIcon(0).pixmap(QSize(16, 16)).toImage();
        const QImage extensionSymbol = themeless.tabs()->tabIcon(1).pixmap(QSize(16, 16)).toImage();
        QVERIFY(!generalSymbol.isNull());
        QVERIFY(!extensionSymbol.isNull());
        QVERIFY(generalSymbol != extensionSymbol);
    }

    // The General tab's symbol is a gear: a wheel that looks the same after a quarter turn, not the
    // theme's configure sliders (lines across, which a quarter turn stands on end).
    void theGeneralTabShowsAGear()
    {
        MacSettingsView window(general(), new ExtensionSettingsView(m_urlOpener, m_group, m_safari), m_center, m_clock);
        const QImage drawn
            = window.tabs()->tabIcon(0).pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage turned = drawn.transformed(QTransform().rotate(90));
        const auto inkAt
            = [](const QImage& image, int x, int y) { return image.valid(x, y) && qAlpha(image.pixel(x, y)) > 96; };
        // Ink of the symbol with no ink of the turned symbol at or next to it (a pixel of rounding).
        int inked = 0;
        int differing = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                if (!inkAt(drawn, x, y)) {
                    continue;
                }
                ++inked;
                bool near = false;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        near = near || inkAt(turned, x + dx, y + dy);
                    }
                }
                differing += near ? 0 : 1;
            }
        }
        QVERIFY(inked > 0);
        QVERIFY2(differing * 5 < inked, qPrintable(QStringLiteral("%1 of %2").arg(differing).arg(inked)));
    }

    void rowsFollowTheirSwitches()
    {
        std::unique_ptr<SettingsView> view(general());
        view->show();
        // No biometrics here: the interval reads "Always" without a menu.
        QVERIFY(!find<ConditionalToggle>(view.get(), "useBiometric")->isVisible());
        QVERIFY(find<QLabel>(view.get(), "requirePasswordAlways")->isVisible());
        QWidget* intentRow = find<QWidget>(view.get(), "deviceUnlockUserIntent");
        QWidget* timeoutRow = find<QWidget>(view.get(), "lockOnWalkAwayTimeout");
        QVERIFY(!intentRow->isVisible());
        QVERIFY(!timeoutRow->isVisible());

        QSignalSpy announced(m_settings.get(), &AppSettings::preferencesChangedSubject);
        auto* deviceUnlock = find<ConditionalToggle>(view.get(), "deviceUnlock");
        QSignalSpy checked(deviceUnlock, &ConditionalToggle::checkFinished);
        deviceUnlock->toggle()->click();
        QVERIFY(checked.count() == 1 || checked.wait());
        QVERIFY(m_group->value(SettingsKeys::deviceUnlock));
        QVERIFY(deviceUnlock->toggle()->isChecked());
        QVERIFY(intentRow->isVisible());
        QCOMPARE(announced.count(), 1);

        auto* walkAway = find<ConditionalToggle>(view.get(), "lockOnWalkAway");
        QSignalSpy walkChecked(walkAway, &ConditionalToggle::checkFinished);
        walkAway->toggle()->click();
        QVERIFY(walkChecked.count() == 1 || walkChecked.wait());
        QVERIFY(m_group->value(SettingsKeys::lockOnWalkAway));
        QVERIFY(timeoutRow->isVisible());
        QCOMPARE(announced.count(), 2);
    }

    // A choice is stored at once, in the menu's table order; "Never" reaches the auto-lock monitor
    // through the announcement.
    void menusListTheirCasesAndWriteAtOnce()
    {
        std::unique_ptr<SettingsView> view(general());
        auto* autolock = find<QWidget>(view.get(), "autolock")->findChild<CaseIterableMenu*>();
        QStringList texts;
        for (int i = 0; i < autolock->count(); ++i) {
            texts.append(autolock->itemText(i));
        }
        QCOMPARE(texts, (QStringList { "15 seconds", "30 seconds", "1 minute", "2 minutes", "5 minutes", "Never" }));
        QCOMPARE(autolock->currentText(), QStringLiteral("1 minute"));
        QSignalSpy announced(m_settings.get(), &AppSettings::preferencesChangedSubject);
        Q_EMIT autolock->activated(5);
        QCOMPARE(m_group->value(SettingsKeys::autolockAppInterval), AppSettings::AutolockAppInterval::never);
        QCOMPARE(announced.count(), 1);

        auto* range = find<QWidget>(view.get(), "keyRange")->findChild<CaseIterableMenu*>();
        QCOMPARE(range->currentText(), QStringLiteral("Near"));
        Q_EMIT range->activated(2);
        QCOMPARE(m_standard->value(SettingsKeys::keyRange), AppSettings::KeyRange::far);
    }

    void startAtLoginRegistersAndReadsTheStatusBack()
    {
        std::unique_ptr<SettingsView> view(general());
        auto* start = find<QCheckBox>(view.get(), "startAtLogin");
        QVERIFY(!start->isChecked());
        start->click();
        QCOMPARE(m_loginItem->registerAttempts, 1);
        QVERIFY(start->isChecked());
        m_loginItem->setStatus(platform::LoginItemStatus::requiresApproval);
        start->click();
        QCOMPARE(m_loginItem->settingsOpened, 1);
        QVERIFY(!start->isChecked());
    }

    // The Firefox page opens; no Chrome extension is published, so its button opens nothing and the
    // tab says so. A page no browser took is named in the window's banner.
    void theStorePagesOpen()
    {
        auto* extension = new ExtensionSettingsView(m_urlOpener, m_group, m_safari);
        ExtensionSettingsView& view = *extension;
        MacSettingsView window(general(), extension, NotificationCenter::defaultCenter(), m_clock);
        window.tabs()->setCurrentWidget(extension);
        window.show();
        // Each store's button carries its own 64 x 64 picture.
        for (const auto& [button, image] : { std::pair { "chromeExtension", "Chrome" },
                 std::pair { "firefoxExtension", "Firefox" }, std::pair { "safariExtension", "Safari" } }) {
            const auto* picture = find<QPushButton>(&view, button)->findChild<QLabel*>(u"storeImage"_qs);
            QVERIFY2(picture, button);
            QCOMPARE(picture->size(), QSize(64, 64));
            QCOMPARE(
                picture->pixmap().toImage(), IconRegistry::image(QString::fromLatin1(image), QSize(64, 64)).toImage());
            QVERIFY2(IconRegistry::hasImage(QString::fromLatin1(image)), image);
        }
        QTest::mouseClick(find<QPushButton>(&view, "chromeExtension"), Qt::LeftButton);
        QVERIFY(m_urlOpener->opened.isEmpty());
        QVERIFY(find<QLabel>(&view, "chromeNotice")->isVisible());
        QCOMPARE(find<QLabel>(&view, "chromeNotice")->text(), u"The Chrome extension is not published yet."_qs);

        QTest::mouseClick(find<QPushButton>(&view, "firefoxExtension"), Qt::LeftButton);
        QCOMPARE(m_urlOpener->opened, QList<QUrl> { WebLinks::firefoxExtension() });
        QVERIFY(test::settled(NotificationCenter::defaultCenter()));
        QVERIFY(!window.banner()->isShowingBanner());

        m_urlOpener->accepts = false;
        QTest::mouseClick(find<QPushButton>(&view, "firefoxExtension"), Qt::LeftButton);
        QCOMPARE(m_urlOpener->opened.size(), 2);
        QTRY_VERIFY(window.banner()->isShowingBanner());
        QCOMPARE(window.banner()->data().kind, BannerKind::info);
        QVERIFY2(window.banner()->data().detail.contains(WebLinks::firefoxExtension().toDisplayString()),
            qPrintable(window.banner()->data().detail));
        m_clock.advance(std::chrono::seconds(20));
    }

    void theSafariSetUpWalksThroughTheLicence()
    {
        ExtensionSettingsView view(m_urlOpener, m_group, m_safari);
        QSignalSpy steps(&view, &ExtensionSettingsView::safariStepFinished);
        view.show();
        QTRY_COMPARE(steps.count(), 1);
        QCOMPARE(view.safariExtensionStatus(), Status::needLicenseAgreement);
        QCOMPARE(m_safari->stateQueries, 0);

        find<QPushButton>(&view, "safariExtension")->click();
        QVERIFY(view.licenseSheet());
        // "Close" accepts nothing; the button opens the sheet again.
        view.licenseSheet()->findChild<QPushButton*>(QStringLiteral("closeLicense"))->click();
        QTRY_VERIFY(!view.licenseSheet());
        QVERIFY(!m_group->value(SettingsKeys::licenseAgreement));
        find<QPushButton>(&view, "safariExtension")->click();
        view.licenseSheet()->findChild<QPushButton*>(QStringLiteral("agreeLicense"))->click();
        QVERIFY(m_group->value(SettingsKeys::licenseAgreement));
        QTRY_COMPARE(m_safari->preferencesOpened.size(), 1);
        // Still "Setup" until the tab shows again.
        QCOMPARE(view.safariExtensionStatus(), Status::needLicenseAgreement);

        m_safari->enabled = true;
        view.hide();
        view.show();
        QTRY_COMPARE(view.safariExtensionStatus(), Status::enabled);
        QVERIFY(!find<QPushButton>(&view, "safariExtension")->isEnabled());
    }

    // The licence sheet's headline keeps the large gap over "End User License Agreement".
    void theLicenceHeadlineKeepsItsGap()
    {
        auto* extension = new ExtensionSettingsView(m_urlOpener, m_group, m_safari);
        MacSettingsView window(general(), extension, NotificationCenter::defaultCenter(), m_clock);
        window.tabs()->setCurrentWidget(extension);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(extension->safariExtensionStatus(), Status::needLicenseAgreement);
        QTest::mouseClick(find<QPushButton>(extension, "safariExtension"), Qt::LeftButton);
        QTRY_VERIFY(extension->licenseSheet() && extension->licenseSheet()->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(extension->licenseSheet()));
        auto* headline = extension->licenseSheet()->findChild<Headline*>();
        QCOMPARE(headline->text(), u"Quillmar for Safari"_qs);
        QWidget* below = test::widgetBelow(*headline);
        QVERIFY(below);
        const int least = int(Spacing::large) + test::layoutHolding(*headline)->spacing();
        QVERIFY2(test::gapUnderText(*headline, *below) >= least,
            qPrintable(
                QStringLiteral("%1 under the text, %2 wanted").arg(test::gapUnderText(*headline, *below)).arg(least)));
        extension->licenseSheet()->close();
    }

    // Setting up hands over to the browser too; when it cannot be asked, the window says so.
    void aSetUpNoBrowserTookShowsABanner()
    {
        struct RefusingBrowser : platform::MemorySafariExtensionHost {
            QCoro::Task<> showPreferences(QString bundleId) override
            {
                preferencesOpened.append(bundleId);
                throw platform::SafariExtensionError(QStringLiteral("Safari is not available on this system"));
                co_return;
            }
        };
        const auto browser = std::make_shared<RefusingBrowser>();
        browser->enabled = false;
        m_group->setValue(SettingsKeys::licenseAgreement, true);
        auto* extension = new ExtensionSettingsView(m_urlOpener, m_group, browser);
        MacSettingsView window(general(), extension, NotificationCenter::defaultCenter(), m_clock);
        window.tabs()->setCurrentWidget(extension);
        window.show();
        QTRY_COMPARE(extension->safariExtensionStatus(), Status::disabled);

        find<QPushButton>(extension, "safariExtension")->click();
        QTRY_COMPARE(browser->preferencesOpened.size(), 1);
        QTRY_VERIFY(window.banner()->isShowingBanner());
        QCOMPARE(window.banner()->data().kind, BannerKind::error);
        QCOMPARE(window.banner()->data().title, u"Could not open the extension's settings"_qs);
        QCOMPARE(window.banner()->data().detail, u"Safari is not available on this system"_qs);
        m_clock.advance(std::chrono::seconds(20));
    }

    // Without Safari at all, agreeing still takes the licence and says so; there is no error to show.
    void agreeingWhereThereIsNoSafariIsNoError()
    {
        const auto noSafari = std::make_shared<platform::UnavailableSafariExtensionHost>();
        auto* extension = new ExtensionSettingsView(m_urlOpener, m_group, noSafari);
        MacSettingsView window(general(), extension, NotificationCenter::defaultCenter(), m_clock);
        window.tabs()->setCurrentWidget(extension);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::mouseClick(find<QPushButton>(extension, "safariExtension"), Qt::LeftButton);
        QTRY_VERIFY(extension->licenseSheet());
        QTest::mouseClick(extension->licenseSheet()->findChild<QPushButton*>(u"agreeLicense"_qs), Qt::LeftButton);
        QVERIFY(m_group->value(SettingsKeys::licenseAgreement));
        QTRY_VERIFY(window.banner()->isShowingBanner());
        QCOMPARE(window.banner()->data().kind, BannerKind::info);
        QCOMPARE(window.banner()->data().title, u"Licence accepted"_qs);
        QCOMPARE(window.banner()->data().detail,
            u"There is no Safari on Linux, so there are no extension settings to open."_qs);
        m_clock.advance(std::chrono::seconds(20));
    }

    // The window's banner lies under the tab bar, so every tab stays pressable, and its "Show Detail"
    // opens the log viewer.
    void theBannerKeepsOffTheTabsAndOpensTheLog()
    {
        struct Opener : WindowOpener {
            void openWindow(const QString& identifier) override { opened.append(identifier); }
            QStringList opened;
        } opener;
        auto* extension = new ExtensionSettingsView(m_urlOpener, m_group, m_safari);
        MacSettingsView window(general(), extension, NotificationCenter::defaultCenter(), m_clock, &opener);
        window.resize(640, 480);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        BannerView::showError(std::runtime_error("The log has more"));
        QTRY_VERIFY(window.banner()->isShowingBanner());
        auto* card = window.banner()->findChild<QWidget*>(u"bannerCard"_qs);
        // Once it has come fully on screen.
        QTRY_VERIFY(card->isVisible() && card->y() == 16);
        const QRect cardArea(card->mapTo(&window, QPoint(0, 0)), card->size());
        QTabBar* bar = window.tabs()->tabBar();
        const QRect tabs(bar->mapTo(&window, QPoint(0, 0)), bar->size());
        QVERIFY2(!cardArea.intersects(tabs),
            qPrintable(QStringLiteral("card %1,%2 %3x%4, tabs %5,%6 %7x%8")
                           .arg(cardArea.x())
                           .arg(cardArea.y())
                           .arg(cardArea.width())
                           .arg(cardArea.height())
                           .arg(tabs.x())
                           .arg(tabs.y())
                           .arg(tabs.width())
                           .arg(tabs.height())));
        for (int i = 0; i < bar->count(); ++i) {
            QCOMPARE(window.childAt(bar->mapTo(&window, bar->tabRect(i).center())), bar);
        }
        QTest::mouseClick(card->findChild<QPushButton*>(u"bannerShowDetail"_qs), Qt::LeftButton);
        QCOMPARE(opener.opened, QStringList { u"log"_qs });
        QVERIFY(!window.banner()->isShowingBanner());
        m_clock.advance(std::chrono::seconds(20));
    }

    void bothAutofillPromptButtonsOnlyClose_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("secondary");
        QTest::newRow("open settings") << "openSettings" << true;
        QTest::newRow("setup later") << "setupLater" << false;
    }

    void bothAutofillPromptButtonsOnlyClose()
    {
        QFETCH(QString, button);
        QFETCH(bool, secondary);
        PromptSetupAutofillView prompt;
        QSignalSpy dismissed(&prompt, &PromptSetupAutofillView::dismissRequested);
        QPushButton* pressed = prompt.findChild<QPushButton*>(button);
        if (secondary) {
            // "Open Settings" is the sheet's one emphasised choice: a filled secondary button.
            prompt.show();
            QVERIFY(QTest::qWaitForWindowExposed(&prompt));
            const QImage drawn = pressed->grab().toImage();
            QVERIFY(test::nearColour(test::commonColour(drawn, drawn.rect()), colorOf(ColorName::buttonSecondaryFill)));
            QVERIFY(test::drawnContrast(drawn, drawn.rect()) >= MinimumTextContrast);
        }
        pressed->click();
        QCOMPARE(dismissed.count(), 1);
        QVERIFY(m_urlOpener->opened.isEmpty());
    }

    void aFailedQueryKeepsTheAgreementStep()
    {
        m_group->setValue(SettingsKeys::licenseAgreement, true);
        ExtensionSettingsView view(m_urlOpener, m_group, m_safari);
        QSignalSpy steps(&view, &ExtensionSettingsView::safariStepFinished);
        view.show();
        QTRY_COMPARE(steps.count(), 1);
        QCOMPARE(m_safari->stateQueries, 1);
        QCOMPARE(view.safariExtensionStatus(), Status::needLicenseAgreement);
    }
};

QTEST_MAIN(TestSettingsWindow)
#include "TestSettingsWindow.moc"
