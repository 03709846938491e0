#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

#include <QCheckBox>
#include <QDialog>
#include <QVBoxLayout>
#include <QJsonArray>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>

#include "base/LogStore.h"
#include "core/Account/User.h"
#include "core/DesignKit/BannerKeys.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/Spacing.h"
#include "core/DesignKit/ui/SheetHost.h"
#include "core/DesignKit/ui/SwitchToggle.h"
#include "core/DesignKit/ui/ToolbarLoadingButton.h"
#include "core/Foundation/Clock.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/PasswordEditing/ui/EditSecureVaultObjectFieldEditingView.h"
#include "core/PasswordScreens/AddPasswordViewModel.h"
#include "core/PasswordScreens/ui/AddPasswordView.h"
#include "core/PasswordScreens/ui/ConfirmDiscardChangesButton.h"
#include "core/PasswordScreens/ui/DeleteVaultObjectFieldButtonModifier.h"
#include "core/PasswordScreens/ui/EditAutofillDataView.h"
#include "core/PasswordScreens/ui/EditHTMLInputFieldView.h"
#include "core/PasswordScreens/ui/EditVaultObjectFieldView.h"
#include "core/PasswordScreens/ui/EditVaultObjectNoteView.h"
#include "core/PasswordScreens/ui/EditVaultObjectOTPAuthView.h"
#include "core/PasswordScreens/ui/PasswordEditingComponentView.h"
#include "core/PasswordScreens/ui/UsernameSuggestionStrip.h"
#include "core/DesignKit/ui/QMTextField.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultSessionManager.h"
#include "tests/support/AccessibleControls.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/DrawnContrast.h"
#include "tests/support/SignedInVault.h"

using namespace quillmar;

namespace {

const UserId Ann = *UserId::fromString(u"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");

HTMLInputField input(const QString& label, const QString& value)
{
    return HTMLInputField(HTMLInputFieldType::text(), label, value);
}

// A model holding any component, for the form alone.
class FormModel : public EditingPasswordViewModelProtocol {
public:
    explicit FormModel(PasswordEditingComponent component)
        : m_component(component)
        , m_initial(std::move(component))
    {
    }
    const PasswordEditingComponent& component() const override { return m_component; }
    void setComponent(const PasswordEditingComponent& component) override
    {
        m_component = component;
        Q_EMIT componentChanged();
    }
    const PasswordEditingComponent& initialComponent() const override { return m_initial; }

private:
    PasswordEditingComponent m_component;
    PasswordEditingComponent m_initial;
};

// Runs `seen` at each event of one type that reaches the object it watches.
class EventWatch : public QObject {
public:
    EventWatch(QObject* watched, QEvent::Type type, std::function<void()> seen)
        : m_type(type)
        , m_seen(std::move(seen))
    {
        watched->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == m_type) {
            m_seen();
        }
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_seen;
};

QList<DeleteVaultObjectFieldButtonModifier*> rowsIn(QWidget* holder)
{
    return holder->findChildren<DeleteVaultObjectFieldButtonModifier*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

// The item forms: the delete button, the recorded-input editor, the form itself, Cancel, and the add
// screen saving through Ann's real vault session against the fake web service.
class TestItemForms : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SignedInVault> m_vault;
    std::shared_ptr<User> m_ann;
    int m_banners = 0;
    ObservationToken m_bannerToken;

    // Ann's add screen over her vault's cache, shown 600 points wide.
    std::unique_ptr<AddPasswordView> addScreen(int height) const
    {
        auto screen = std::make_unique<AddPasswordView>(m_ann, std::nullopt, AppContext(AppContext::Main {}),
            PasswordFormServices { m_vault->cache(), {}, {}, {} }, nullptr);
        screen->resize(600, height);
        screen->show();
        return screen;
    }

private Q_SLOTS:
    void init()
    {
        LogStore::shared().clear();
        m_vault = std::make_unique<test::SignedInVault>();
        m_ann = m_vault->signIn(Ann, u"ann@example.com"_qs, u"Ann"_qs);
        m_banners = 0;
        m_bannerToken = NotificationCenter::defaultCenter().observe(
            BannerKeys::ShowBanner.toString(), this, [this](const Notification&) { ++m_banners; });
    }

    void cleanup()
    {
        m_bannerToken.cancel();
        m_ann.reset();
        m_vault.reset();
    }

    void theDeleteButtonActsOnlyWhenEnabled()
    {
        int calls = 0;
        DeleteVaultObjectFieldButtonModifier row(new QWidget, false, [&] { ++calls; });
        QCOMPARE(test::spokenName(row.deleteButton()), u"Delete"_qs);
        QTest::mouseClick(row.deleteButton(), Qt::LeftButton);
        QCOMPARE(calls, 0);
        QVERIFY(!row.deleteButton()->isEnabled());
        QCOMPARE(row.deleteButton()->property("tint").toString(), colorOf(ColorName::secondary).name());
        row.setDeleteEnabled(true);
        QTest::mouseClick(row.deleteButton(), Qt::LeftButton);
        QTest::mouseClick(row.deleteButton(), Qt::LeftButton);
        QCOMPARE(calls, 2);
        QCOMPARE(row.deleteButton()->property("tint").toString(), colorOf(ColorName::red).name());
    }

    void theAutofillEditorShowsAFirstRowOnlyForAFilledInitialUsername_data()
    {
        QTest::addColumn<QJsonObject>("dictionary");
        QTest::addColumn<int>("rows");
        QTest::newRow("no initial username") << QJsonObject() << 0;
        QTest::newRow("an empty one") << QJsonObject { { "initialUsername", QJsonObject() } } << 0;
        QTest::newRow("a filled one") << QJsonObject {
            { "initialUsername", input(u"user"_qs, u"ann"_qs).rawDictionary() }
        } << 1;
    }

    void theAutofillEditorShowsAFirstRowOnlyForAFilledInitialUsername()
    {
        QFETCH(QJsonObject, dictionary);
        QFETCH(int, rows);
        EditAutofillDataView editor(AutofillData(dictionary), {});
        QCOMPARE(editor.rows().size(), rows);
    }

    void theAutofillEditorDeletesAndEditsOneInputAtATime()
    {
        AutofillData data;
        data.setInitialUsername(input(u"user"_qs, u"ann"_qs));
        data.setUnclassifiedInputsData({ input(u"pin"_qs, u"1234"_qs) });
        data.setAllUsernames({ input(u"a"_qs, u"1"_qs), input(u"b"_qs, u"2"_qs), input(u"c"_qs, u"3"_qs) });
        EditAutofillDataView editor(data, {});
        QSignalSpy edited(&editor, &EditAutofillDataView::autofillDataEdited);
        QCOMPARE(editor.rows().size(), 5);

        // An edit changes its input's value only.
        auto* pin = qobject_cast<QLineEdit*>(editor.rows()[1]->findChild<EditHTMLInputFieldView*>()->valueField());
        pin->setFocus();
        pin->selectAll();
        QTest::keyClicks(pin, u"99"_qs);
        QCOMPARE(editor.autofillData().unclassifiedInputsData().first().value(), u"99"_qs);
        QCOMPARE(editor.autofillData().unclassifiedInputsData().first().label(), std::optional(u"pin"_qs));
        QCOMPARE(editor.autofillData().allUsernames().size(), 3);
        QCOMPARE(editor.autofillData().initialUsername()->value(), u"ann"_qs);

        // The middle username goes; the first and third stay, in order.
        QTest::mouseClick(editor.rows()[3]->deleteButton(), Qt::LeftButton);
        QTRY_COMPARE(editor.rows().size(), 4);
        const QList<HTMLInputField> usernames = editor.autofillData().allUsernames();
        QCOMPARE(usernames.size(), 2);
        QCOMPARE(usernames[0].label(), std::optional(u"a"_qs));
        QCOMPARE(usernames[1].label(), std::optional(u"c"_qs));

        // The only unclassified input goes: an empty list stays.
        QTest::mouseClick(editor.rows()[1]->deleteButton(), Qt::LeftButton);
        QTRY_COMPARE(editor.rows().size(), 3);
        QVERIFY(editor.autofillData().rawDictionary().value(u"unclassifiedInputsData").isArray());
        QVERIFY(editor.autofillData().unclassifiedInputsData().isEmpty());

        // Clearing the initial username keeps its key, holding an empty input.
        QTest::mouseClick(editor.rows()[0]->deleteButton(), Qt::LeftButton);
        QTRY_COMPARE(editor.rows().size(), 2);
        QCOMPARE(editor.autofillData().rawDictionary().value(u"initialUsername").toObject(), QJsonObject());
        // Two keystrokes and three deletes, each announced whole.
        QCOMPARE(edited.size(), 5);
    }

    // The password row lines up with the username row above it: caption and field alike.
    void thePasswordRowLinesUpWithTheUsernameRow()
    {
        FormModel model(PasswordEditingComponent::withDomains(std::nullopt));
        PasswordEditingComponentView form(m_ann, model, {});
        form.resize(500, 700);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const auto leftOf = [&form](const QWidget* widget) { return widget->mapTo(&form, QPoint(0, 0)).x(); };
        QCOMPARE(leftOf(form.passwordView()->valueField()), leftOf(form.usernameView()->valueField()));
        QCOMPARE(leftOf(form.passwordView()->findChild<QLabel*>(u"captionLabel"_qs)),
            leftOf(form.usernameView()->findChild<QLabel*>()));
    }

    void websiteRowsAreDeletableOnlyWithTwoOrMore()
    {
        FormModel model(PasswordEditingComponent::withDomains(std::nullopt));
        PasswordEditingComponentView form(m_ann, model, {});
        QCOMPARE(rowsIn(form.websiteRows()).size(), 1);
        QVERIFY(!rowsIn(form.websiteRows()).first()->isDeleteEnabled());
        QTest::mouseClick(form.addWebsiteButton(), Qt::LeftButton);
        QCOMPARE(model.component().web.size(), 2);
        QCOMPARE(rowsIn(form.websiteRows()).size(), 2);
        QVERIFY(rowsIn(form.websiteRows())[0]->isDeleteEnabled() && rowsIn(form.websiteRows())[1]->isDeleteEnabled());
        auto* website = rowsIn(form.websiteRows())[1]->findChild<QMTextField*>();
        QCOMPARE(website->placeholderText(), u"https://example.com"_qs);
        QTest::keyClicks(website, u"https://shop.example.org"_qs);
        QCOMPARE(model.component().web[1].navigateUrl(), u"https://shop.example.org"_qs);
        QTest::mouseClick(rowsIn(form.websiteRows())[0]->deleteButton(), Qt::LeftButton);
        QTRY_COMPARE(rowsIn(form.websiteRows()).size(), 1);
        QCOMPARE(model.component().web.first().navigateUrl(), u"https://shop.example.org"_qs);
        QVERIFY(!rowsIn(form.websiteRows()).first()->isDeleteEnabled());
    }

    void addingAFieldWithoutWebsitesMakesAnEmptyRow()
    {
        FormModel model(PasswordEditingComponent::withDomains(QStringList()));
        PasswordEditingComponentView form(m_ann, model, {});
        QVERIFY(rowsIn(form.websiteRows()).isEmpty());
        QStringList entries;
        for (QAction* action : form.addFieldButton()->menu()->actions()) {
            entries.append(action->text());
        }
        QCOMPARE(entries, (QStringList { u"Text"_qs, u"Email Address"_qs, u"URL"_qs, u"Password"_qs }));
        form.addFieldButton()->menu()->actions()[1]->trigger();
        QCOMPARE(model.component().web.size(), 1);
        QCOMPARE(model.component().web[0].url(), QString());
        const QList<HTMLInputField> inputs = model.component().web[0].autofillData()->unclassifiedInputsData();
        QCOMPARE(inputs.size(), 1);
        QCOMPARE(inputs[0].label(), std::optional(u"Email Address"_qs));
        QCOMPARE(rowsIn(form.websiteRows()).size(), 1);
        QCOMPARE(form.autofillEditors()->findChildren<EditHTMLInputFieldView*>().size(), 1);
    }

    // The "Add field" menu is titled in the accent colour, like its symbol, on the add screen.
    void addFieldIsTitledInTheAccentColour()
    {
        const auto shown = addScreen(900);
        AddPasswordView& screen = *shown;
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QToolButton* button = screen.form()->addFieldButton();
        const QImage drawn = button->grab().toImage();
        const qreal ratio = drawn.devicePixelRatio();
        // Right of the symbol and left of the menu's arrow: the title alone.
        const int start = qRound((button->iconSize().width() + 4) * ratio);
        const int width = qRound(button->fontMetrics().horizontalAdvance(button->text()) * ratio);
        const QRect title(start, 0, width, drawn.height());
        const QColor colour = test::drawnTextColour(drawn, title);
        QVERIFY2(test::nearColour(colour, colorOf(ColorName::accentColor), 12), qPrintable(colour.name()));
    }

    // The note's caption sits just above its editor however tall the add screen is: the room the
    // editor may not take (it grows to 100 points at most) goes below the form, not into the caption.
    void theNoteCaptionSitsOnItsEditor_data()
    {
        QTest::addColumn<int>("height");
        QTest::newRow("roomy") << 1200;
        QTest::newRow("snug") << 500;
    }

    void theNoteCaptionSitsOnItsEditor()
    {
        QFETCH(int, height);
        const auto shown = addScreen(height);
        AddPasswordView& screen = *shown;
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        auto* note = screen.form()->findChild<EditVaultObjectNoteView*>(u"noteView"_qs);
        QVERIFY(note);
        auto* caption = note->findChild<QLabel*>();
        QVERIFY(caption);
        QCOMPARE(caption->text(), u"note"_qs);
        QCOMPARE(caption->height(), caption->sizeHint().height());
        QCOMPARE(note->editor()->geometry().top() - caption->geometry().bottom() - 1, int(Spacing::tiny));
    }

    // In an add screen too short for its form, the note still shows the lines typed into it, Return
    // starting each, until it is as tall as it may grow.
    void theNoteShowsItsLinesInASnugScreen()
    {
        const auto shown = addScreen(500);
        AddPasswordView& screen = *shown;
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QPlainTextEdit* editor = screen.form()->findChild<EditVaultObjectNoteView*>(u"noteView"_qs)->editor();
        editor->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(editor->hasFocus());
        QTest::keyClicks(editor, u"Rye on Fridays"_qs);
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClicks(editor, u"Door code at the back"_qs);
        QCOMPARE(editor->toPlainText(), u"Rye on Fridays\nDoor code at the back"_qs);
        QTRY_COMPARE(editor->verticalScrollBar()->maximum(), 0);
        for (int line = 0; line < 8; ++line) {
            QTest::keyClick(editor, Qt::Key_Return);
        }
        QTRY_COMPARE(editor->height(), int(EditVaultObjectNoteView::MaximumEditorHeight));
    }

    // A tap on a fixed caption puts the cursor into the value under it; an editable caption (a
    // recorded input's label) keeps the tap for itself.
    void aTapOnACaptionFocusesTheValueUnlessItIsEditable()
    {
        PasswordEditingComponent component = PasswordEditingComponent::withDomains(QStringList { u"example.com"_qs });
        AutofillData data;
        data.setUnclassifiedInputsData({ input(u"Member number"_qs, u"42"_qs) });
        component.web[0].setAutofillData(data);
        FormModel model(component);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* form = new PasswordEditingComponentView(m_ann, model, {}, &window);
        layout->addWidget(form);
        window.resize(600, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        auto* caption = form->usernameView()->findChild<QLabel*>();
        QVERIFY(caption);
        QCOMPARE(caption->text(), u"username"_qs);
        QTest::mouseClick(caption, Qt::LeftButton);
        QVERIFY(form->usernameView()->valueField()->hasFocus());

        const auto editors = form->autofillEditors()->findChildren<EditHTMLInputFieldView*>();
        QCOMPARE(editors.size(), 1);
        QLineEdit* label = editors.first()->labelField();
        QVERIFY(label);
        QCOMPARE(label->placeholderText(), u"label"_qs);
        QTest::mouseClick(label, Qt::LeftButton);
        QVERIFY(label->hasFocus());
        QVERIFY(!editors.first()->valueField()->hasFocus());
    }

    // Each input's label and value can be edited; a new label is written under "label" and "name".
    // An input with nothing in it gets no row.
    void autofillInputsTakeANewLabelAndAnEmptyOneHasNoRow()
    {
        PasswordEditingComponent component = PasswordEditingComponent::withDomains(QStringList { u"example.com"_qs });
        AutofillData data;
        data.setUnclassifiedInputsData({ HTMLInputField(QJsonObject { { "name", "login" }, { "value", "ann" } }),
            HTMLInputField(HTMLInputFieldType::password(), u"PIN"_qs, u"1234"_qs), HTMLInputField() });
        component.web[0].setAutofillData(data);
        FormModel model(component);
        PasswordEditingComponentView form(m_ann, model, {});
        const auto editors = [&form] { return form.autofillEditors()->findChildren<EditHTMLInputFieldView*>(); };
        QCOMPARE(editors().size(), 2);

        const auto inputs = [&model] { return model.component().web[0].autofillData()->unclassifiedInputsData(); };
        for (int i = 0; i < 2; ++i) {
            QLineEdit* label = editors().at(i)->labelField();
            QVERIFY(label);
            QCOMPARE(label->text(), i == 0 ? u"login"_qs : u"PIN"_qs);
            label->selectAll();
            QTest::keyClicks(label, i == 0 ? u"User"_qs : u"Code"_qs);
        }
        QCOMPARE(inputs()[0].label(), std::optional(u"User"_qs));
        QCOMPARE(inputs()[0].name(), std::optional(u"User"_qs));
        QCOMPARE(inputs()[0].value(), u"ann"_qs);
        QCOMPARE(inputs()[1].label(), std::optional(u"Code"_qs));
        QCOMPARE(inputs()[1].value(), u"1234"_qs);
    }

    void deletingThePasskeyKeepsEverythingElse()
    {
        PasswordEditingComponent component = PasswordEditingComponent::withDomains(std::nullopt);
        component.username = QStringLiteral("ann");
        component.passkey = CredPasskey(QJsonObject {
            { "type", "credPasskey" }, { "id", "6f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9" }, { "rpId", "example.com" } });
        FormModel model(component);
        PasswordEditingComponentView form(m_ann, model, {});
        const auto passkeyRows = rowsIn(form.passkeySection());
        QCOMPARE(passkeyRows.size(), 1);
        QTest::mouseClick(passkeyRows.first()->deleteButton(), Qt::LeftButton);
        QTRY_VERIFY(!model.component().passkey);
        PasswordEditingComponent expected = component;
        expected.passkey.reset();
        QCOMPARE(model.component(), expected);
        QTRY_VERIFY(rowsIn(form.passkeySection()).isEmpty());
    }

    // Typed a letter at a time: each text's suggestions are looked for among the last ones when it
    // holds the last text, so a letter taken away or a text pasted over must look at all names again.
    void suggestionsAreKnownUsernamesContainingTheText_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("empty: none") << QStringList { u""_qs } << QStringList();
        QTest::newRow("case counts") << QStringList { u"ann"_qs }
                                     << QStringList { u"ann@example.com"_qs, u"joanne"_qs };
        QTest::newRow("capital") << QStringList { u"Ann"_qs } << QStringList { u"Anna"_qs };
        QTest::newRow("nothing matches") << QStringList { u"bob"_qs } << QStringList();
        QTest::newRow("letter added at the end")
            << QStringList { u"an"_qs, u"ann"_qs, u"anne"_qs } << QStringList { u"joanne"_qs };
        QTest::newRow("letter added at the start") << QStringList { u"nn"_qs, u"Ann"_qs } << QStringList { u"Anna"_qs };
        QTest::newRow("letter taken away")
            << QStringList { u"anne"_qs, u"ann"_qs } << QStringList { u"ann@example.com"_qs, u"joanne"_qs };
        QTest::newRow("case changed") << QStringList { u"ann"_qs, u"Ann"_qs } << QStringList { u"Anna"_qs };
        QTest::newRow("cleared") << QStringList { u"ann"_qs, u""_qs } << QStringList();
        QTest::newRow("cleared, then typed") << QStringList { u"joa"_qs, u""_qs, u"a"_qs }
                                             << QStringList { u"ann@example.com"_qs, u"Anna"_qs, u"joanne"_qs };
    }

    void suggestionsAreKnownUsernamesContainingTheText()
    {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, shown);
        UsernameSuggestionStrip strip;
        strip.setUsernames({ u"ann@example.com"_qs, u"Anna"_qs, u"joanne"_qs });
        for (const QString& text : typed) {
            strip.setTyped(text);
        }
        QStringList suggestions;
        for (qsizetype row = 0; row < strip.count(); ++row) {
            suggestions.append(strip.suggestion(row));
        }
        QCOMPARE(suggestions, shown);
        QCOMPARE(strip.model()->rowCount(), shown.size());
    }

    void takingASuggestionFillsTheUsernameAndMovesOn()
    {
        m_vault->vault().addItem(Ann, QJsonObject { { "type", "credBase" }, { "username", "ann@example.com" } });
        test::await(m_vault->managerOf(*m_ann)->reloadAllVaultObject());
        AddPasswordView screen(m_ann, std::nullopt, AppContext(AppContext::Main {}),
            PasswordFormServices { m_vault->cache(), {}, {}, {} }, {});
        screen.show();
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        PasswordEditingComponentView* form = screen.form();
        QTRY_VERIFY(form->titleField()->hasFocus());
        QCOMPARE(form->usernames(), QStringList { u"ann@example.com"_qs });
        QTest::keyClick(form->titleField(), Qt::Key_Return);
        QVERIFY(form->usernameView()->valueField()->hasFocus());
        QVERIFY(form->suggestionStrip()->isHidden());
        QTest::keyClicks(form->usernameView()->valueField(), u"exa"_qs);
        UsernameSuggestionStrip* strip = form->suggestionStrip();
        QTRY_VERIFY(strip->isVisible());
        QCOMPARE(strip->count(), 1);
        const QRect button = strip->visualRect(strip->model()->index(0, 0));
        QVERIFY(strip->viewport()->rect().contains(button));
        QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, button.center());
        QCOMPARE(screen.viewModel().component().username, u"ann@example.com"_qs);
        QVERIFY(form->passwordView()->valueField()->hasFocus());
        QTRY_VERIFY(form->suggestionStrip()->isHidden());
    }

    // However many known usernames match, they scroll sideways in their strip: the form, in the
    // sheet the add screen is shown in, keeps the sheet's width and the username field in sight.
    void manySuggestionsKeepTheFormWithinItsSheet()
    {
        for (int i = 0; i < 40; ++i) {
            m_vault->vault().addItem(
                Ann, QJsonObject { { "type", "credBase" }, { "username", u"adam.number%1@example.com"_qs.arg(i) } });
        }
        test::await(m_vault->managerOf(*m_ann)->reloadAllVaultObject());
        QWidget window;
        window.resize(900, 800);
        window.show();
        auto* screen = new AddPasswordView(m_ann, std::nullopt, AppContext(AppContext::Main {}),
            PasswordFormServices { m_vault->cache(), {}, {}, {} }, {});
        SheetHost sheet(&window, screen, QSize(500, 500), NotificationCenter::defaultCenter(), Clock::system());
        sheet.show();
        sheet.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&sheet));
        const int sheetWidth = sheet.width();
        PasswordEditingComponentView* form = screen->form();
        QLineEdit* username = form->usernameView()->valueField();
        username->setFocus();
        QTest::keyClicks(username, u"a"_qs);
        QTRY_VERIFY(form->suggestionStrip()->isVisible());
        QCOMPARE(form->suggestionStrip()->count(), 40);
        QTRY_VERIFY(form->suggestionStrip()->horizontalScrollBar()->maximum() > 0);
        QCOMPARE(sheet.width(), sheetWidth);
        QVERIFY(sheet.width() < 600);
        const QRect field(username->mapTo(&sheet, QPoint(0, 0)), username->size());
        QVERIFY2(
            sheet.rect().contains(field), qPrintable(u"%1 px wide in %2"_qs.arg(field.right()).arg(sheet.width())));
    }

    // Each is a titled row ending in a switch in the primary tint, and a click on it sets its flag.
    void theFactorSwitchesAreTitledSwitches_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::newRow("two-factor") << u"twoFactorSwitch"_qs << u"Two-Factor"_qs;
        QTest::newRow("chime") << u"chimeMFASwitch"_qs << u"Chime MFA"_qs;
    }
    void theFactorSwitchesAreTitledSwitches()
    {
        QFETCH(QString, name);
        QFETCH(QString, title);
        AddPasswordView screen(m_ann, std::nullopt, AppContext(AppContext::Main {}), {}, {});
        screen.resize(520, 900);
        screen.show();
        auto* toggle = screen.findChild<SwitchToggle*>(name);
        QVERIFY(toggle);
        QCOMPARE(toggle->tint(), colorOf(ColorName::qmPrimaryColor));
        QCOMPARE(toggle->accessibleName(), title);
        const QLabel* label = nullptr;
        for (const QLabel* candidate : screen.findChildren<QLabel*>()) {
            if (candidate->buddy() == toggle) {
                label = candidate;
            }
        }
        QVERIFY(label);
        QCOMPARE(label->text(), title);
        QVERIFY(label->isVisible());
        const QRect labelArea(label->mapTo(&screen, QPoint(0, 0)), label->size());
        const QRect toggleArea(toggle->mapTo(&screen, QPoint(0, 0)), toggle->size());
        QVERIFY(labelArea.right() < toggleArea.left());
        QVERIFY(qAbs(labelArea.center().y() - toggleArea.center().y()) <= 2);

        QTest::mouseClick(toggle, Qt::LeftButton);
        const PasswordEditingComponent& component = screen.viewModel().component();
        QVERIFY(name == u"twoFactorSwitch"_qs ? component.is2FAEnabled : component.isChimeMFAEnabled);
    }

    void cancelClosesAnUnchangedFormAndAsksForAChangedOne()
    {
        AddPasswordView screen(m_ann, std::nullopt, AppContext(AppContext::Main {}), {}, {});
        QSignalSpy dismissed(&screen, &AddPasswordView::dismissRequested);
        screen.show();
        screen.cancelButton()->click();
        QCOMPARE(dismissed.size(), 1);

        QTest::keyClicks(screen.form()->titleField(), u"x"_qs);
        screen.cancelButton()->click();
        QVERIFY(screen.cancelButton()->confirmation());
        QCOMPARE(screen.cancelButton()->confirmation()->text(), u"You'll lose your changes to this item."_qs);
        screen.cancelButton()->confirmation()->findChild<QPushButton*>(u"keepEditingButton"_qs)->click();
        QTRY_VERIFY(!screen.cancelButton()->confirmation());
        QCOMPARE(dismissed.size(), 1);
        QCOMPARE(screen.viewModel().component().title, u"x"_qs);

        screen.cancelButton()->click();
        QPushButton* discard
            = screen.cancelButton()->confirmation()->findChild<QPushButton*>(u"discardChangesButton"_qs);
        // The dangerous choice is filled red, its label readable on it.
        const QImage drawn = discard->grab().toImage();
        QVERIFY(test::nearColour(test::commonColour(drawn, drawn.rect()), colorOf(ColorName::buttonDestructiveFill)));
        QVERIFY(test::drawnContrast(drawn, drawn.rect()) >= 4.5);
        discard->click();
        QTRY_COMPARE(dismissed.size(), 2);

        // Typed back to how it was: closes at once again.
        QTest::keyClick(screen.form()->titleField(), Qt::Key_Backspace);
        screen.cancelButton()->click();
        QCOMPARE(dismissed.size(), 3);
    }

    // Return in the title and the username moves on; in the password it is the sheet's: it saves.
    void returnInASheetMovesOnThenSaves()
    {
        QDialog sheet;
        auto* screen = new AddPasswordView(m_ann, std::nullopt, AppContext(AppContext::Main {}),
            PasswordFormServices { {}, {}, m_vault->client(), {} }, {}, &sheet);
        auto* layout = new QVBoxLayout(&sheet);
        layout->addWidget(screen);
        QSignalSpy dismissed(screen, &AddPasswordView::dismissRequested);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowActive(&sheet));
        QTRY_VERIFY(screen->form()->titleField()->hasFocus());
        QTest::keyClicks(screen->form()->titleField(), u"Shop"_qs);
        QTest::keyClick(screen->form()->titleField(), Qt::Key_Return);
        QVERIFY(screen->form()->usernameView()->valueField()->hasFocus());
        QTest::keyClick(screen->form()->usernameView()->valueField(), Qt::Key_Return);
        QVERIFY(screen->form()->passwordView()->valueField()->hasFocus());
        QCOMPARE(dismissed.size(), 0);
        QTest::keyClick(screen->form()->passwordView()->valueField(), Qt::Key_Return);
        QVERIFY(!screen->cancelButton()->confirmation());
        QTRY_COMPARE(dismissed.size(), 1);
    }

    void theAddScreenSavesOnlyAValidFormAndCloses_data()
    {
        QTest::addColumn<bool>("inMain");
        QTest::addColumn<QString>("label");
        QTest::newRow("main application") << true << "Save";
        QTest::newRow("autofill") << false << "Save & Autofill";
    }

    void theAddScreenSavesOnlyAValidFormAndCloses()
    {
        QFETCH(bool, inMain);
        QFETCH(QString, label);
        std::shared_ptr<VaultObject> added;
        AddPasswordView screen(m_ann, QStringList { u"https://shop.example.org/login"_qs },
            inMain ? AppContext(AppContext::Main {}) : AppContext(AppContext::Autofill { {} }),
            PasswordFormServices { {}, {}, m_vault->client(), {} },
            [&](std::shared_ptr<VaultObject> item) { added = std::move(item); });
        QSignalSpy dismissed(&screen, &AddPasswordView::dismissRequested);
        QCOMPARE(screen.saveButton()->text(), label);
        QCOMPARE(screen.form()->titleField()->text(), u"example.org"_qs);
        screen.form()->titleField()->clear();
        QTest::keyClick(screen.form()->titleField(), Qt::Key_A);
        QTest::keyClick(screen.form()->titleField(), Qt::Key_Backspace);
        QVERIFY(!screen.saveButton()->isEnabled());
        QTest::keyClicks(screen.form()->usernameView()->valueField(), u"ann"_qs);
        QVERIFY(screen.saveButton()->isEnabled());

        screen.saveButton()->click();
        QVERIFY(!screen.form()->isEnabled());
        QVERIFY(!screen.cancelButton()->isEnabled());
        QTRY_VERIFY(added);
        QCOMPARE(added->username(), u"ann"_qs);
        QCOMPARE(dismissed.size(), inMain ? 1 : 0);
        QVERIFY(screen.form()->isEnabled());
        QCOMPARE(m_vault->vault().itemIds(Ann), QList<VaultObjectId> { added->credId() });
    }

    // The Save button's spinner replaces its title but fits in its height: the form under the bar
    // keeps its size from the press until the item is added, rather than being laid out and painted
    // again whole.
    void theAddSheetKeepsItsFormInPlaceWhileSaving()
    {
        QWidget window;
        window.resize(900, 800);
        window.show();
        std::shared_ptr<VaultObject> added;
        auto* screen = new AddPasswordView(m_ann, std::nullopt, AppContext(AppContext::Main {}),
            PasswordFormServices { {}, {}, m_vault->client(), {} },
            [&](std::shared_ptr<VaultObject> item) { added = std::move(item); });
        SheetHost sheet(&window, screen, QSize(500, 500), NotificationCenter::defaultCenter(), Clock::system());
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QTest::keyClicks(screen->form()->usernameView()->valueField(), u"ann"_qs);
        QVERIFY(screen->saveButton()->isEnabled());
        // The typing's layout requests, and the sheet measuring its content after them, go first.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        const QRect form = screen->form()->geometry();
        int moves = 0;
        EventWatch resized(screen->form(), QEvent::Resize, [&] { ++moves; });
        EventWatch moved(screen->form(), QEvent::Move, [&] { ++moves; });
        screen->saveButton()->click();
        QVERIFY(screen->saveButton()->isLoading());
        QTRY_VERIFY(added);
        QCOMPARE(moves, 0);
        QCOMPARE(screen->form()->geometry(), form);
    }

    void aFailedAddShowsABannerAndKeepsTheInput()
    {
        AddPasswordView screen(m_ann, std::nullopt, AppContext(AppContext::Main {}), {}, {});
        QSignalSpy dismissed(&screen, &AddPasswordView::dismissRequested);
        QTest::keyClicks(screen.form()->usernameView()->valueField(), u"ann"_qs);
        m_vault->vault().failNext(u"create-vault-object"_qs, test::FakeVault::InvalidRequest);
        screen.saveButton()->click();
        QTRY_COMPARE(m_banners, 1);
        QVERIFY(screen.saveButton()->isEnabled());
        QVERIFY(screen.form()->isEnabled());
        QCOMPARE(dismissed.size(), 0);
        QCOMPARE(screen.form()->usernameView()->value(), u"ann"_qs);
    }

    void theOneTimePasswordFieldFlagsTextThatIsNoAddress()
    {
        EditVaultObjectOTPAuthView editor { QString() };
        QVERIFY(!editor.showsError());
        QTest::keyClicks(editor.uriField(), u"hello"_qs);
        QVERIFY(editor.showsError());
        editor.setUri(u"otpauth://totp/a?secret=JBSWY3DPEHPK3PXP"_qs);
        QVERIFY(!editor.showsError());
        QCOMPARE(editor.uriField()->echoMode(), QLineEdit::Password);
    }

    void everyControlIsNamedAndOnTheTabChain()
    {
        PasswordEditingComponent component = PasswordEditingComponent::withDomains(QStringList { u"a.example"_qs });
        component.android.append(CredAndroid(u"com.example"_qs, u"Example"_qs));
        component.addAutofillData(HTMLInputFieldType::password());
        FormModel model(component);
        PasswordEditingComponentView form(m_ann, model, {});
        const QStringList problems = test::accessibilityProblems(form);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

QTEST_MAIN(TestItemForms)
#include "TestItemForms.moc"
