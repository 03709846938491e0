#include "core/PasswordScreens/ui/PasswordDetailView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QVBoxLayout>

#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/FontStyle.h"
#include "core/DesignKit/Spacing.h"
#include "core/DesignKit/ui/FocusableLabel.h"
#include "core/DesignKit/ui/ListRowView.h"
#include "core/DesignKit/ui/TextColor.h"
#include "core/Foundation/Clock.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/PasswordEditing/ui/PasskeyRowView.h"
#include "core/PasswordEditing/ui/TwoFactorAlert.h"
#include "core/PasswordScreens/PasswordDetailRows.h"
#include "core/PasswordScreens/ui/AutofillDataView.h"
#include "core/PasswordScreens/ui/PasswordAdditionalDataSection.h"
#include "core/PasswordScreens/ui/PasswordDetailBorderedSection.h"
#include "core/PasswordScreens/ui/VaultObjectItemView.h"
#include "core/PasswordScreens/ui/VaultObjectItemViewContainer.h"
#include "core/PasswordScreens/ui/VaultObjectOTPCodeView.h"
#include "core/PasswordScreens/ui/VaultObjectSecureFieldView.h"
#include "core/PasswordScreens/ui/VaultObjectUsernameView.h"
#include "core/PasswordScreens/ui/WebsiteIcon.h"
#include "core/Vault/VaultObject.h"

namespace quillmar {

namespace {

// A line of text centred across its section, in the secondary colour.
QLabel* detailCentredLine(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    setTextColor(label, colorOf(ColorName::secondary));
    return label;
}

QWidget* detailColumn(QWidget* parent = nullptr)
{
    auto* column = new QWidget(parent);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(static_cast<int>(Spacing::small));
    return column;
}

} // namespace

PasswordDetailView::PasswordDetailView(std::shared_ptr<VaultObject> vaultObject, std::shared_ptr<User> user,
    Services services, QWidget* sharePasswordView, QWidget* favoriteButton, QWidget* parent)
    : QScrollArea(parent)
    , m_vaultObject(std::move(vaultObject))
    , m_services(std::move(services))
    , m_viewModel(new PasswordDetailViewModel(m_vaultObject, std::move(user), m_services.model, this))
    , m_sharePasswordView(sharePasswordView)
    , m_title(new FocusableLabel)
{
    setObjectName(QStringLiteral("passwordDetail"));
    setAccessibleName(QStringLiteral("Password detail"));
    // Tab goes through the item's controls and scrolls to each: the area that frames them is no stop.
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("passwordDetailBody"));
    m_sections = new QVBoxLayout(body);
    m_sections->setContentsMargins(
        static_cast<int>(Spacing::standard), static_cast<int>(Spacing::small), static_cast<int>(Spacing::standard), 0);
    m_sections->setSpacing(static_cast<int>(Spacing::small));

    // The header: icon, title and the caller's favourite button, on the screen background.
    auto* header = new QWidget(body);
    header->setObjectName(QStringLiteral("detailHeader"));
    auto* headerLayout = new QHBoxLayout(header);
    const int inset = static_cast<int>(Spacing::small);
    headerLayout->setContentsMargins(inset, inset, inset, inset);
    headerLayout->addWidget(
        new WebsiteIcon(m_vaultObject->title(), m_vaultObject->websiteURL(), true, m_services.icons, header));
    m_title->setObjectName(QStringLiteral("detailTitle"));
    m_title->setFont(fontFor(FontStyle::title, font()));
    headerLayout->addWidget(m_title, 1);
    if (favoriteButton) {
        favoriteButton->setParent(header);
        headerLayout->addWidget(favoriteButton);
    }
    m_sections->addWidget(header);
    if (m_sharePasswordView) {
        m_sharePasswordView->setParent(body);
        m_sections->addWidget(m_sharePasswordView);
    }
    m_sections->addStretch(1);
    setWidget(body);
    // The host's app background shows through the scrolling page.
    viewport()->setAutoFillBackground(false);
    body->setAutoFillBackground(false);

    NotificationCenter& center
        = m_services.notifications ? *m_services.notifications : NotificationCenter::defaultCenter();
    m_alert = new TwoFactorAlert(this, m_viewModel->twoFactor(), m_services.context, center,
        m_services.clock ? *m_services.clock : Clock::system());

    for (auto signal : { &VaultObject::passwordChanged, &VaultObject::usernameChanged, &VaultObject::usersChanged,
             &VaultObject::usagesChanged, &VaultObject::metaChanged }) {
        connect(m_vaultObject.get(), signal, this, &PasswordDetailView::refresh);
    }
    refresh();
}

PasswordDetailView::~PasswordDetailView() = default;

QString PasswordDetailView::shownState() const
{
    // Everything the sections show, as one text: a change elsewhere (a favourite mark, a usage count)
    // leaves the rows, and a revealed password, as they are.
    const VaultObject& object = *m_vaultObject;
    const PasswordDetailRows::Content content = PasswordDetailRows::content(object);
    QStringList parts { object.title(), object.password(), QString::number(content.canViewPassword) };
    for (const auto& row : content.cardRows) {
        parts << QString::number(int(row.kind)) << row.title << row.detail;
    }
    parts << content.footers;
    for (const auto& row : content.websiteRows) {
        parts << row.title << row.value << QString::number(row.isURL);
    }
    parts << content.note.value_or(QStringLiteral("\u0001")) << content.dateLines;
    parts << object.OTPAuthURI().value_or(QString());
    for (const CredWeb& web : object.allCredWebs()) {
        parts << (web.autofillData() ? QString::fromUtf8(QJsonDocument(web.autofillData()->rawDictionary()).toJson())
                                     : QString());
    }
    if (const auto android = object.androidUsage(); android && android->autofillData()) {
        parts << QString::fromUtf8(QJsonDocument(android->autofillData()->rawDictionary()).toJson());
    }
    return parts.join(QChar(0x1f));
}

void PasswordDetailView::refresh()
{
    m_title->setText(m_vaultObject->title());
    m_title->setAccessibleName(m_vaultObject->title());
    QString state = shownState();
    if (state == m_shownState) {
        return;
    }
    m_shownState = std::move(state);
    rebuild();
}

void PasswordDetailView::rebuild()
{
    for (QWidget* built : std::as_const(m_built)) {
        m_sections->removeWidget(built);
        built->hide();
        built->deleteLater();
    }
    m_built.clear();
    QWidget* body = widget();
    // After the header (index 0): card, websites, note, autofill; then the caller's sharing section;
    // then the dates.
    int index = 1;
    auto insert = [&](QWidget* section) {
        if (!section) {
            return;
        }
        section->setParent(body);
        m_sections->insertWidget(index++, section);
        m_built.append(section);
    };
    insert(makeCard());
    insert(makeWebsites());
    if (const std::optional<QString> note = m_vaultObject->note()) {
        auto* text = new QLabel(*note);
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignLeading | Qt::AlignTop);
        text->setObjectName(QStringLiteral("noteText"));
        insert(new PasswordAdditionalDataSection(
            new VaultObjectItemViewContainer(QStringLiteral("note"), std::nullopt, text, *m_services.pasteboard)));
    }
    insert(makeAutofill());
    if (m_sharePasswordView) {
        ++index;
    }
    insert(makeDates());
}

VaultObjectSecureFieldView::Gate PasswordDetailView::secureFieldGate() const
{
    // Every secret of the item (its password, its stored form secrets) passes the one gate, and a
    // copy through it records a use.
    const QPointer<PasswordDetailViewModel> model(m_viewModel);
    return [model](VaultObjectSecureFieldView::Action action, std::function<void()> completion) {
        if (model) {
            model->handleSecureFieldAction(action == VaultObjectSecureFieldView::Action::copyPassword
                    ? PasswordDetailViewModel::SecureFieldAction::copyPassword
                    : PasswordDetailViewModel::SecureFieldAction::showPassword,
                std::move(completion));
        }
    };
}

QWidget* PasswordDetailView::makeCard()
{
    const PasswordDetailRows::Content content = PasswordDetailRows::content(*m_vaultObject);
    auto* rows = detailColumn();
    auto* layout = static_cast<QVBoxLayout*>(rows->layout());
    const VaultObjectSecureFieldView::Gate gate = secureFieldGate();
    bool first = true;
    for (const PasswordDetailRows::CardRow& row : content.cardRows) {
        QWidget* view = nullptr;
        switch (row.kind) {
        case PasswordDetailRows::CardRowKind::username:
            view = new VaultObjectUsernameView(m_vaultObject, *m_services.pasteboard);
            break;
        case PasswordDetailRows::CardRowKind::password:
            view = new VaultObjectSecureFieldView(VaultObjectSecureFieldView::Password {}, m_vaultObject->password(),
                content.canViewPassword, gate, *m_services.pasteboard);
            view->setObjectName(QStringLiteral("passwordField"));
            break;
        case PasswordDetailRows::CardRowKind::passkey:
            view = new PasskeyRowView(*m_vaultObject->passkey());
            break;
        case PasswordDetailRows::CardRowKind::oneTimeCode:
            view = new VaultObjectOTPCodeView(*m_vaultObject->OTPAuth(),
                m_services.clock ? *m_services.clock : Clock::system(), *m_services.clipboard);
            // Its caption lines up with the other rows' (the username row always comes first).
            if (QLayoutItem* usernameRow = layout->itemAt(0);
                usernameRow && usernameRow->widget() && usernameRow->widget()->layout()) {
                view->layout()->setContentsMargins(usernameRow->widget()->layout()->contentsMargins());
            }
            break;
        case PasswordDetailRows::CardRowKind::sharedBy:
        case PasswordDetailRows::CardRowKind::permission:
            view = new ListRowView(row.title, row.detail);
            view->setAccessibleName(row.title + QStringLiteral(": ") + row.detail);
            view->setFocusPolicy(Qt::TabFocus);
            break;
        }
        if (!first) {
            layout->addWidget(makeDivider(rows));
        }
        first = false;
        view->setParent(rows);
        layout->addWidget(view);
    }

    QWidget* footer = nullptr;
    if (!content.footers.isEmpty()) {
        footer = detailColumn();
        for (const QString& line : content.footers) {
            footer->layout()->addWidget(detailCentredLine(line, footer));
        }
    }
    return new PasswordDetailBorderedSection(rows, nullptr, footer);
}

QWidget* PasswordDetailView::makeWebsites()
{
    const PasswordDetailRows::Content content = PasswordDetailRows::content(*m_vaultObject);
    if (content.websiteRows.isEmpty()) {
        return nullptr;
    }
    auto* rows = detailColumn();
    for (const PasswordDetailRows::WebsiteRow& row : content.websiteRows) {
        QWidget* view = row.title == u"website" ? static_cast<QWidget*>(new VaultObjectURLView(
                            row.title, row.value, row.isURL, *m_services.pasteboard, m_services.openURL))
                                                : new VaultObjectItemView(row.title, row.value, *m_services.pasteboard);
        view->setParent(rows);
        rows->layout()->addWidget(view);
    }
    return new PasswordAdditionalDataSection(rows);
}

QWidget* PasswordDetailView::makeAutofill()
{
    const bool canViewSecrets = m_vaultObject->canView();
    const VaultObjectSecureFieldView::Gate gate = secureFieldGate();
    QList<AutofillData> records;
    for (const CredWeb& web : m_vaultObject->allCredWebs()) {
        if (const std::optional<AutofillData> record = web.autofillData()) {
            records.append(*record);
        }
    }
    if (const auto android = m_vaultObject->androidUsage(); android && android->autofillData()) {
        records.append(*android->autofillData());
    }
    if (records.isEmpty()) {
        return nullptr;
    }
    auto* rows = detailColumn();
    for (const AutofillData& record : std::as_const(records)) {
        auto* view
            = new AutofillDataView(record, canViewSecrets, gate, *m_services.pasteboard, m_services.openURL, rows);
        rows->layout()->addWidget(view);
    }
    return new PasswordAdditionalDataSection(rows);
}

QWidget* PasswordDetailView::makeDates()
{
    const QStringList lines = PasswordDetailRows::content(*m_vaultObject).dateLines;
    if (lines.isEmpty()) {
        return nullptr;
    }
    auto* column = detailColumn();
    column->setObjectName(QStringLiteral("detailDates"));
    static_cast<QVBoxLayout*>(column->layout())->setSpacing(0);
    for (const QString& line : lines) {
        column->layout()->addWidget(detailCentredLine(line, column));
    }
    return new PasswordAdditionalDataSection(new QWidget, nullptr, column);
}

} // namespace quillmar
