#include "core/PasswordScreens/ui/PasswordEditingComponentView.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/Account/User.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/FontStyle.h"
#include "core/DesignKit/Spacing.h"
#include "core/DesignKit/ui/IconRegistry.h"
#include "core/DesignKit/ui/QMTextField.h"
#include "core/DesignKit/ui/SwitchToggle.h"
#include "core/DesignKit/ui/TertiaryButtonStyle.h"
#include "core/DesignKit/ui/TextColor.h"
#include "core/PasswordEditing/ui/EditSecureVaultObjectFieldEditingView.h"
#include "core/PasswordEditing/ui/PasskeyRowView.h"
#include "core/PasswordScreens/EditingPasswordViewModelProtocol.h"
#include "core/PasswordScreens/ui/DeleteVaultObjectFieldButtonModifier.h"
#include "core/PasswordScreens/ui/EditAutofillDataView.h"
#include "core/PasswordScreens/ui/EditVaultObjectFieldView.h"
#include "core/PasswordScreens/ui/EditVaultObjectNoteView.h"
#include "core/PasswordScreens/ui/EditVaultObjectOTPAuthView.h"
#include "core/PasswordScreens/ui/PasswordAdditionalDataSection.h"
#include "core/PasswordScreens/ui/PasswordDetailBorderedSection.h"
#include "core/PasswordScreens/ui/UsernameSuggestionStrip.h"
#include "core/VaultSessions/VaultObjectCache.h"

namespace quillmar {

namespace {

const QString WebsitePlaceholder = QStringLiteral("https://example.com");
const QString PackagePlaceholder = QStringLiteral("com.quillmar.android");

QWidget* holder(const QString& name, QWidget* parent)
{
    auto* widget = new QWidget(parent);
    widget->setObjectName(name);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    return widget;
}

QIcon plusIcon(const QWidget* widget)
{
    return QIcon(IconRegistry::symbol(QStringLiteral("plus.circle.fill"), QSize(16, 16),
        colorOf(ColorName::accentColor), widget->devicePixelRatioF()));
}

// A row of the form with its title at the leading edge and a switch in the primary tint at the
// trailing one; the switch carries the title for assistive technology.
QWidget* switchRow(const QString& title, QCheckBox* toggle, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(title, row);
    label->setBuddy(toggle);
    toggle->setParent(row);
    toggle->setAccessibleName(title);
    layout->addWidget(label);
    layout->addStretch(1);
    layout->addWidget(toggle);
    return row;
}

} // namespace

PasswordEditingComponentView::PasswordEditingComponentView(
    std::shared_ptr<User> user, EditingPasswordViewModelProtocol& model, PasswordFormServices services, QWidget* parent)
    : QWidget(parent)
    , m_user(std::move(user))
    , m_model(model)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("passwordEditingComponentView"));
    // A snapshot: the suggestions do not follow the vault while the form is open.
    if (m_services.vaultObjectCache) {
        m_usernames = m_services.vaultObjectCache->allUsernames(m_user->id(), false, true);
    }
    const PasswordEditingComponent& component = m_model.component();

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("formScrollArea"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The fields inside take the focus, not the area around them.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* page = new QWidget(scroll);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setSpacing(static_cast<int>(Spacing::standard));

    // Section 1: the item card, under the title.
    m_title = new QMTextField(QStringLiteral("Title"), std::nullopt, QMTextField::Autocapitalization::never, false);
    m_title->setObjectName(QStringLiteral("titleField"));
    m_title->setAccessibleName(QStringLiteral("Title"));
    m_title->setFont(fontFor(FontStyle::headline, m_title->font()));
    m_title->setText(component.title);
    auto* card = new QWidget;
    auto* cardLayout = new QVBoxLayout(card);
    m_username = new EditVaultObjectFieldView(QStringLiteral("username"), component.username, TextContentType::username,
        QStringLiteral("username or email"), false, card);
    m_username->setObjectName(QStringLiteral("usernameView"));
    m_suggestionStrip = new UsernameSuggestionStrip(card);
    m_suggestionStrip->setUsernames(m_usernames);
    m_suggestionStrip->hide();
    m_password = new EditSecureVaultObjectFieldEditingView(EditSecureVaultObjectFieldEditingView::Password {},
        QStringLiteral("password"), component.password, false, m_services.presentGenerator, card);
    m_passkeyHolder = holder(QStringLiteral("passkeySection"), card);
    m_otp = new EditVaultObjectOTPAuthView(component.OTPUri, m_services.makeScreenCapture, card);
    m_twoFactor = new SwitchToggle(colorOf(ColorName::qmPrimaryColor), card);
    m_twoFactor->setObjectName(QStringLiteral("twoFactorSwitch"));
    m_twoFactor->setChecked(component.is2FAEnabled);
    m_chimeMFA = new SwitchToggle(colorOf(ColorName::qmPrimaryColor), card);
    m_chimeMFA->setObjectName(QStringLiteral("chimeMFASwitch"));
    m_chimeMFA->setChecked(component.isChimeMFAEnabled);
    cardLayout->addWidget(m_username);
    cardLayout->addWidget(m_suggestionStrip);
    cardLayout->addWidget(makeDivider(card));
    cardLayout->addWidget(m_password);
    cardLayout->addWidget(m_passkeyHolder);
    cardLayout->addWidget(makeDivider(card));
    cardLayout->addWidget(m_otp);
    cardLayout->addWidget(makeDivider(card));
    cardLayout->addWidget(switchRow(QStringLiteral("Two-Factor"), m_twoFactor, card));
    cardLayout->addWidget(switchRow(QStringLiteral("Chime MFA"), m_chimeMFA, card));
    pageLayout->addWidget(new PasswordDetailBorderedSection(card, m_title, nullptr));

    // Section 2: websites.
    auto* websites = new QWidget;
    auto* websitesLayout = new QVBoxLayout(websites);
    websitesLayout->setContentsMargins(0, 0, 0, 0);
    m_websiteHolder = holder(QStringLiteral("websiteRows"), websites);
    m_addWebsite = new QPushButton(plusIcon(this), QStringLiteral("Add website"), websites);
    m_addWebsite->setObjectName(QStringLiteral("addWebsiteButton"));
    TertiaryButtonStyle::apply(m_addWebsite);
    m_addWebsite->setAutoDefault(false);
    websitesLayout->addWidget(m_websiteHolder);
    websitesLayout->addWidget(m_addWebsite, 0, Qt::AlignLeft);
    pageLayout->addWidget(new PasswordAdditionalDataSection(websites));

    // Section 3: Android apps, editable but neither added nor removed here.
    m_androidHolder = holder(QStringLiteral("androidRows"), nullptr);
    m_androidSection = new PasswordAdditionalDataSection(m_androidHolder);
    pageLayout->addWidget(m_androidSection);

    // Section 4: note.
    m_note = new EditVaultObjectNoteView(component.note);
    m_note->setObjectName(QStringLiteral("noteView"));
    pageLayout->addWidget(new PasswordAdditionalDataSection(m_note));

    // Section 5: the recorded form inputs of each website, and adding one.
    auto* extras = new QWidget;
    auto* extrasLayout = new QVBoxLayout(extras);
    extrasLayout->setContentsMargins(0, 0, 0, 0);
    m_autofillHolder = holder(QStringLiteral("autofillEditors"), extras);
    m_addField = new QToolButton(extras);
    m_addField->setObjectName(QStringLiteral("addFieldButton"));
    m_addField->setText(QStringLiteral("Add field"));
    m_addField->setAccessibleName(QStringLiteral("Add field"));
    m_addField->setIcon(plusIcon(this));
    m_addField->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_addField->setAutoRaise(true);
    m_addField->setPopupMode(QToolButton::InstantPopup);
    m_addField->setFocusPolicy(Qt::StrongFocus);
    // The menu's title is drawn in the accent colour, like its symbol, in either window state.
    QPalette accent = m_addField->palette();
    for (const auto group : { QPalette::Active, QPalette::Inactive }) {
        accent.setColor(group, QPalette::ButtonText, colorOf(ColorName::accentColor));
    }
    m_addField->setPalette(accent);
    auto* menu = new QMenu(m_addField);
    menu->setObjectName(QStringLiteral("addFieldMenu"));
    for (const HTMLInputFieldType& type : HTMLInputFieldType::allCases()) {
        menu->addAction(type.label(), this, [this, type] {
            change([&](auto& c) { c.addAutofillData(type); });
            rebuildRows();
        });
    }
    m_addField->setMenu(menu);
    extrasLayout->addWidget(m_autofillHolder);
    extrasLayout->addWidget(m_addField, 0, Qt::AlignLeft);
    pageLayout->addWidget(new PasswordAdditionalDataSection(extras));
    pageLayout->addStretch();

    scroll->setWidget(page);
    // The screen's background shows through the scrolling page, as it does around it.
    scroll->viewport()->setAutoFillBackground(false);
    page->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    connect(m_title, &QLineEdit::textEdited, this,
        [this](const QString& text) { change([&](auto& c) { c.title = text; }); });
    connect(m_username, &EditVaultObjectFieldView::valueEdited, this, [this](const QString& text) {
        change([&](auto& c) { c.username = text; });
        refreshSuggestions();
    });
    connect(m_password, &EditSecureVaultObjectFieldEditingView::textChanged, this,
        [this](const QString& text) { change([&](auto& c) { c.password = text; }); });
    connect(m_otp, &EditVaultObjectOTPAuthView::uriEdited, this,
        [this](const QString& text) { change([&](auto& c) { c.OTPUri = text; }); });
    connect(m_twoFactor, &QCheckBox::toggled, this, [this](bool on) { change([&](auto& c) { c.is2FAEnabled = on; }); });
    connect(
        m_chimeMFA, &QCheckBox::toggled, this, [this](bool on) { change([&](auto& c) { c.isChimeMFAEnabled = on; }); });
    connect(m_addWebsite, &QPushButton::clicked, this, [this] {
        change([](auto& c) { c.addCredWeb(); });
        rebuildRows();
    });
    connect(m_note, &EditVaultObjectNoteView::noteEdited, this,
        [this](const QString& text) { change([&](auto& c) { c.note = text; }); });
    connect(m_suggestionStrip, &UsernameSuggestionStrip::suggestionTaken, this,
        &PasswordEditingComponentView::takeSuggestion);
    // The strip follows the focus of the username field and of its own suggestions, not every focus
    // change of the application. Return in the title and the username moves on (below).
    m_title->installEventFilter(this);
    m_username->valueField()->installEventFilter(this);
    m_suggestionStrip->installEventFilter(this);
    rebuildRows();
    // In a sheet, Return in a field moves on: no button of the form may take it as its default.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
    }
}

bool PasswordEditingComponentView::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_username->valueField() || watched == m_suggestionStrip)
        && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        refreshSuggestions();
    }
    // Return in the title goes on to the username, and from there to the password; it is taken here,
    // so the sheet's Save, which Return presses from every other one-line field, does not run too.
    if (event->type() == QEvent::KeyPress && (watched == m_title || watched == m_username->valueField())) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool isReturn = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (isReturn && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            QWidget* next = watched == m_title ? m_username->valueField() : m_password->valueField();
            next->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PasswordEditingComponentView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_focusedOnce) {
        m_focusedOnce = true;
        QTimer::singleShot(0, m_title, [title = m_title] { title->setFocus(Qt::OtherFocusReason); });
    }
}

void PasswordEditingComponentView::change(const std::function<void(PasswordEditingComponent&)>& edit)
{
    PasswordEditingComponent component = m_model.component();
    edit(component);
    m_model.setComponent(component);
}

void PasswordEditingComponentView::clear(QWidget* holder)
{
    QLayout* layout = holder->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Out of the holder at once, so what it holds now is what is shown.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
}

void PasswordEditingComponentView::rebuildRows()
{
    rebuildPasskey();
    rebuildWebsites();
    rebuildAndroid();
    rebuildAutofill();
}

void PasswordEditingComponentView::rebuildPasskey()
{
    clear(m_passkeyHolder);
    const std::optional<CredPasskey>& passkey = m_model.component().passkey;
    m_passkeyHolder->setVisible(passkey.has_value());
    if (!passkey) {
        return;
    }
    m_passkeyHolder->layout()->addWidget(makeDivider(m_passkeyHolder));
    auto* row = new DeleteVaultObjectFieldButtonModifier(
        new PasskeyRowView(*passkey), true,
        [this] {
            QTimer::singleShot(0, this, [this] {
                change([](auto& c) { c.passkey.reset(); });
                rebuildPasskey();
            });
        },
        m_passkeyHolder);
    row->setObjectName(QStringLiteral("passkeyRow"));
    m_passkeyHolder->layout()->addWidget(row);
}

void PasswordEditingComponentView::rebuildWebsites()
{
    clear(m_websiteHolder);
    const QList<CredWeb>& rows = m_model.component().web;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        auto* field = new EditVaultObjectFieldView(
            QStringLiteral("website"), rows[i].navigateUrl(), TextContentType::url, WebsitePlaceholder, false);
        connect(field, &EditVaultObjectFieldView::valueEdited, this, [this, i](const QString& text) {
            change([&](auto& c) {
                if (i < c.web.size()) {
                    c.web[i].setNavigateUrl(text);
                }
            });
        });
        auto* row = new DeleteVaultObjectFieldButtonModifier(
            field, rows.size() > 1,
            [this, i] {
                QTimer::singleShot(0, this, [this, i] {
                    change([&](auto& c) { c.deleteCredWeb(i); });
                    rebuildRows();
                });
            },
            m_websiteHolder);
        row->setObjectName(QStringLiteral("websiteRow"));
        m_websiteHolder->layout()->addWidget(row);
    }
}

void PasswordEditingComponentView::rebuildAndroid()
{
    clear(m_androidHolder);
    const QList<CredAndroid>& rows = m_model.component().android;
    m_androidSection->setVisible(!rows.isEmpty());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        auto* field = new EditVaultObjectFieldView(QStringLiteral("Package Name"), rows[i].packageName(),
            TextContentType::url, PackagePlaceholder, false, m_androidHolder);
        field->setObjectName(QStringLiteral("androidRow"));
        connect(field, &EditVaultObjectFieldView::valueEdited, this, [this, i](const QString& text) {
            change([&](auto& c) {
                if (i < c.android.size()) {
                    c.android[i].setPackageName(text);
                }
            });
        });
        m_androidHolder->layout()->addWidget(field);
    }
}

void PasswordEditingComponentView::rebuildAutofill()
{
    clear(m_autofillHolder);
    const QList<CredWeb>& rows = m_model.component().web;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        auto* editor = new EditAutofillDataView(
            rows[i].autofillData().value_or(AutofillData()), m_services.presentGenerator, m_autofillHolder);
        connect(editor, &EditAutofillDataView::autofillDataEdited, this, [this, i](const AutofillData& edited) {
            change([&](auto& c) {
                if (i < c.web.size()) {
                    c.web[i].setAutofillData(edited);
                }
            });
        });
        m_autofillHolder->layout()->addWidget(editor);
    }
}

void PasswordEditingComponentView::refreshSuggestions()
{
    // Tab from the username goes on into its suggestions: the strip stays while either has the focus.
    const bool focused = m_username->valueField()->hasFocus() || m_suggestionStrip->hasFocus();
    m_suggestionStrip->setTyped(focused ? m_model.component().username : QString());
    m_suggestionStrip->setVisible(m_suggestionStrip->count() > 0);
}

void PasswordEditingComponentView::takeSuggestion(const QString& username)
{
    m_username->setValue(username);
    change([&](auto& c) { c.username = username; });
    m_password->valueField()->setFocus(Qt::OtherFocusReason);
    refreshSuggestions();
}

} // namespace quillmar
