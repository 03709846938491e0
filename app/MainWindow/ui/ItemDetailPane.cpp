#include "app/MainWindow/ui/ItemDetailPane.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include "app/MainWindow/ui/EditPasswordView.h"
#include "core/DesignKit/ui/BackgroundView.h"
#include "core/DesignKit/ui/TextColor.h"
#include "core/PasswordScreens/ui/ConfirmDiscardChangesButton.h"
#include "app/MainWindow/ui/ItemDetailRemoveConfirmation.h"
#include "app/Sharing/ui/EditShareVaultView.h"
#include "app/Sharing/ui/SharePasswordView.h"
#include "base/QMLogger.h"
#include "core/DesignKit/BannerView.h"
#include "core/DesignKit/ButtonRole.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/FontStyle.h"
#include "core/DesignKit/Sizing.h"
#include "core/DesignKit/ui/FocusableLabel.h"
#include "core/DesignKit/ui/IconRegistry.h"
#include "core/DesignKit/ui/LoadingButton.h"
#include "core/DesignKit/ui/SheetHost.h"
#include "core/Foundation/Clock.h"
#include "core/Foundation/DetachedTask.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/PasswordEditing/ui/TwoFactorAlert.h"
#include "core/PasswordScreens/ui/PasswordDetailBorderedSection.h"
#include "core/Vault/VaultObject.h"

namespace quillmar {

namespace {

QFrame* paneDivider(QWidget* parent)
{
    QFrame* line = makeDivider(parent);
    line->setObjectName(QStringLiteral("sharedWithDivider"));
    return line;
}

QCoro::Task<> paneRemove(QPointer<ItemDetailPane> pane, QPointer<ItemDetailViewModel> model,
    QPointer<ItemDetailRemoveConfirmation> confirmation, std::function<void()> passwordDeleted)
{
    bool removed = false;
    try {
        auto removal = model->deletePassword();
        co_await removal;
        removed = true;
    } catch (const std::exception& error) {
        // The model logged it; the item stays.
        BannerView::showError(error);
    }
    if (confirmation) {
        confirmation->setRemoving(false);
        confirmation->accept();
    }
    if (removed && pane && passwordDeleted) {
        passwordDeleted();
    }
}

} // namespace

ItemDetailPane::ItemDetailPane(std::shared_ptr<VaultObject> vaultObject, std::shared_ptr<User> user, Services services,
    std::function<void()> passwordDeleted, QWidget* parent)
    : QWidget(parent)
    , m_vaultObject(std::move(vaultObject))
    , m_user(std::move(user))
    , m_services(std::move(services))
    , m_passwordDeleted(std::move(passwordDeleted))
    , m_model(new ItemDetailViewModel(m_vaultObject, m_user, m_services.model, this))
{
    setObjectName(QStringLiteral("itemDetailPane"));
    if (!m_services.makeEditSheet) {
        m_services.makeEditSheet
            = [forms = m_services.forms](std::shared_ptr<User> holder, std::shared_ptr<VaultObject> item) -> QWidget* {
            return new EditPasswordView(std::move(holder), std::move(item), forms);
        };
    }
    if (!m_services.makeShareSheet) {
        m_services.makeShareSheet = [sharing = m_services.sharing](
                                        std::shared_ptr<User> holder, std::shared_ptr<VaultObject> item) -> QWidget* {
            return new SharePasswordView(std::move(holder), std::move(item), sharing);
        };
    }

    m_favorite = new LoadingButton(
        QString(), ButtonRole::cancel, LoadingButton::Look::tertiary, [this] { m_model->toggleFavorite(); });
    m_favorite->setObjectName(QStringLiteral("favoriteButton"));
    m_favorite->setAccessibleName(QStringLiteral("Favorite"));
    // A toggle: a screen reader says whether the item is a favourite. The item's own state sets it,
    // also after a click, which asks the model and may fail.
    m_favorite->setCheckable(true);
    m_favorite->setFlat(true);
    m_favorite->setIconSize(QSize(18, 18));

    // Only an item the user may share lists who else can see it.
    if (m_vaultObject->canShare()) {
        auto* header = new QLabel(QStringLiteral("Shared with").toUpper());
        header->setObjectName(QStringLiteral("sharedWithHeader"));
        header->setFont(fontFor(FontStyle::subheadline, font()));
        setTextColor(header, colorOf(ColorName::secondary));
        m_sharedRows = new QWidget;
        m_sharedRows->setObjectName(QStringLiteral("sharedWithRows"));
        auto* rowsLayout = new QVBoxLayout(m_sharedRows);
        rowsLayout->setContentsMargins(0, 0, 0, 0);
        m_sharedWith = new PasswordDetailBorderedSection(m_sharedRows, header, nullptr);
        m_sharedWith->setObjectName(QStringLiteral("sharedWith"));
    }

    m_detail = new PasswordDetailView(m_vaultObject, m_user, m_services.detail, m_sharedWith, m_favorite, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new BackgroundView(m_detail, false, this));

    // Edit, share and delete (from the toolbar, the menus or their shortcuts) wait on the model's own
    // gate: its PIN prompt is about the whole pane, whichever control asked.
    new TwoFactorAlert(this, m_model->twoFactor(), m_services.detail.context, notifications(), clock());

    connect(m_vaultObject.get(), &VaultObject::metaChanged, this, &ItemDetailPane::refreshFavorite);
    connect(m_model, &ItemDetailViewModel::isTogglingFavoriteChanged, this, &ItemDetailPane::refreshFavorite);
    connect(m_vaultObject.get(), &VaultObject::usersChanged, this, &ItemDetailPane::refreshSharedWith);
    connect(m_model, &ItemDetailViewModel::editingPasswordChanged, this,
        [this](bool editing) { openSheet(editing, m_services.makeEditSheet, true); });
    connect(m_model, &ItemDetailViewModel::sharingPasswordChanged, this,
        [this](bool sharing) { openSheet(sharing, m_services.makeShareSheet, false); });
    connect(m_model, &ItemDetailViewModel::removingPasswordChanged, this, &ItemDetailPane::openConfirmation);
    connect(m_model, &ItemDetailViewModel::isDeletingChanged, this, [this](bool deleting) {
        if (m_confirmation) {
            m_confirmation->setRemoving(deleting);
        }
    });
    refreshFavorite();
    refreshSharedWith();
}

ItemDetailPane::~ItemDetailPane() = default;

void ItemDetailPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    const QPointer<ItemDetailViewModel> model(m_model);
    auto reload = [](QPointer<ItemDetailViewModel> held) -> QCoro::Task<> {
        if (held) {
            auto task = held->getVaultUsers();
            co_await task;
        }
    };
    runDetached(reload(model), QMLogger::generic(), QStringLiteral("reloading an item's users"));
}

NotificationCenter& ItemDetailPane::notifications() const
{
    return m_services.detail.notifications ? *m_services.detail.notifications : NotificationCenter::defaultCenter();
}

Clock& ItemDetailPane::clock() const
{
    return m_services.detail.clock ? *m_services.detail.clock : Clock::system();
}

void ItemDetailPane::refreshFavorite()
{
    const bool favorited = m_vaultObject->isFavorited();
    const QColor tint = favorited ? colorOf(ColorName::yellow) : colorOf(ColorName::secondary);
    m_favorite->setIcon(QIcon(IconRegistry::symbol(
        favorited ? QStringLiteral("star.fill") : QStringLiteral("star"), QSize(18, 18), tint, devicePixelRatioF())));
    m_favorite->setChecked(favorited);
    m_favorite->setLoading(m_model->isTogglingFavorite());
}

void ItemDetailPane::refreshSharedWith()
{
    if (!m_sharedRows) {
        return;
    }
    // The users are fetched again each time the pane is shown, and mostly come back as they were:
    // rows that show them already stay, rather than being made, styled, laid out and painted again.
    const QList<VaultUser> users = m_vaultObject->sharedWith();
    if (m_shownUsers == users) {
        return;
    }
    m_shownUsers = users;
    auto* layout = static_cast<QVBoxLayout*>(m_sharedRows->layout());
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    if (users.isEmpty()) {
        auto* empty = new FocusableLabel(QStringLiteral("No one has access to this password"), m_sharedRows);
        empty->setObjectName(QStringLiteral("noOneHasAccess"));
        empty->setAlignment(Qt::AlignCenter);
        setTextColor(empty, colorOf(ColorName::secondary));
        layout->addWidget(empty);
        return;
    }
    for (qsizetype i = 0; i < users.size(); ++i) {
        layout->addWidget(new EditShareVaultView(users[i], m_user, m_vaultObject, m_sharedRows, m_services.sharing));
        if (i + 1 < users.size()) {
            layout->addWidget(paneDivider(m_sharedRows));
        }
    }
}

void ItemDetailPane::openSheet(bool open, const SheetFactory& factory, bool editing)
{
    if (!open) {
        if (m_sheet) {
            m_sheet->dismiss();
        }
        return;
    }
    if (m_sheet) {
        return;
    }
    QWidget* content = factory(m_user, m_vaultObject);
    // The edit sheet holds the whole item form, as wide as the add sheet; sharing needs less room.
    const QSize least = editing ? QSize(int(Sizing::minSheetWidth), int(Sizing::minSheetHeight))
                                : QSize(int(Sizing::minPopoverWidth), 400);
    m_sheet = new SheetHost(window(), content, least, notifications(), clock());
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    if (auto* form = qobject_cast<EditPasswordView*>(content)) {
        // Esc and the close button go through the form's Cancel, which asks before edits are lost.
        m_sheet->setCancelButton(form->cancelButton());
        connect(form, &EditPasswordView::dismissRequested, m_sheet.data(), &QDialog::accept);
    }
    // Closing the sheet in any way lowers its flag.
    connect(m_sheet.data(), &QDialog::finished, this, [this, editing] {
        if (editing) {
            m_model->setEditingPassword(false);
        } else {
            m_model->setSharingPassword(false);
        }
    });
    m_sheet->open();
}

void ItemDetailPane::openConfirmation(bool open)
{
    if (!open) {
        if (m_confirmation && !m_confirmation->isRemoving()) {
            m_confirmation->reject();
        }
        return;
    }
    if (m_confirmation) {
        return;
    }
    m_confirmation = new ItemDetailRemoveConfirmation(
        ItemDetailViewModel::removeTitle(*m_vaultObject), ItemDetailViewModel::removeMessage(*m_vaultObject), this);
    m_confirmation->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_confirmation.data(), &ItemDetailRemoveConfirmation::removeRequested, this, &ItemDetailPane::remove);
    connect(m_confirmation.data(), &QDialog::finished, this, [this] { m_model->setRemovingPassword(false); });
    m_confirmation->open();
}

void ItemDetailPane::remove()
{
    if (m_model->isDeleting()) {
        return;
    }
    m_confirmation->setRemoving(true);
    runDetached(paneRemove(QPointer(this), QPointer<ItemDetailViewModel>(m_model), m_confirmation, m_passwordDeleted),
        QMLogger::generic(), QStringLiteral("removing an item"));
}

} // namespace quillmar
