#include "app/MainWindow/MainPasswordListViewModel.h"

#include <QPointer>

#include "app/MainWindow/MainWindowKeys.h"
#include "app/MainWindow/RestoreVaultAccessError.h"
#include "core/VaultSessions/VaultKeyService.h"
#include "core/Foundation/VaultObjectIdBox.h"
#include "app/Shell/ShellKeys.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/DesignKit/NotificationObservation.h"
#include "core/KeyDevices/CachedKeyStore.h"
#include "core/KeyDevices/Key.h"
#include "core/KeyDevices/LocalLockId.h"
#include "core/PasswordScreens/PasswordListSource.h"
#include "core/PasswordScreens/VaultSessionListSource.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultObjectStore.h"
#include "core/VaultWeb/VaultWebProtocol.h"

namespace quillmar {

MainPasswordListViewModel::MainPasswordListViewModel(std::shared_ptr<User> user, Services services, QObject* parent)
    : PasswordListViewModel(std::move(user), AppContext(AppContext::Main {}), services.list, parent)
    , m_services(std::move(services))
    , m_sidebarSelection(listEntry(SidebarTileKind::allItems))
{
    if (!m_services.list.source) {
        m_services.list.source = VaultSessionListSource::of(*this->user());
    }
    NotificationCenter& center
        = m_services.list.notifications ? *m_services.list.notifications : NotificationCenter::defaultCenter();
    observeSelectionCommands(center);
    // Loads and the user's vault notifications all end in a new state: the selected id is looked up
    // again then, so the detail never shows an object the store no longer holds.
    connect(this, &PasswordListViewModel::stateChanged, this, &MainPasswordListViewModel::lookUpSelectedObject);
    connect(this, &PasswordListViewModel::searchTextChanged, this, &MainPasswordListViewModel::updateShownObject);
}

MainPasswordListViewModel::~MainPasswordListViewModel() = default;

SidebarItem MainPasswordListViewModel::listEntry(SidebarTileKind kind)
{
    const std::optional<SidebarItem> entry = SidebarItem::fromTile(Tile<SidebarTileKind>(kind, true));
    // Only the key and lock groups have no entry of their own; every list kind does.
    return entry ? *entry : SidebarItem(SidebarItem::Kind::allItems, enumText(SidebarTileKind::allItems));
}

void MainPasswordListViewModel::observeSelectionCommands(NotificationCenter& center)
{
    using NotificationObservation::addObserver;
    addObserver(center, MainWindowNotifications::selectPassword.toString(), nullptr, m_selectionCommands, this,
        [this](const Notification& notification) { selectPassword(notification); });
    addObserver(center, MainWindowNotifications::selectKey.toString(), nullptr, m_selectionCommands, this,
        [this](const Notification& notification) { selectKey(notification); });
    const std::pair<QStringView, SidebarTileKind> categories[] = {
        { ShellNotifications::allPasswords, SidebarTileKind::allItems },
        { ShellNotifications::favorites, SidebarTileKind::favorites },
        { ShellNotifications::shared, SidebarTileKind::shared },
    };
    for (const auto& [name, kind] : categories) {
        addObserver(center, name.toString(), nullptr, m_selectionCommands, this,
            [this, kind = kind](const Notification&) { setSidebarSelection(listEntry(kind)); });
    }
}

void MainPasswordListViewModel::selectPassword(const Notification& notification)
{
    if (!notification.object) {
        setSidebarSelection(listEntry(SidebarTileKind::allItems));
        setSelectedObjectId(std::nullopt);
        return;
    }
    const auto* box = qobject_cast<const VaultObjectIdBox*>(notification.object.data());
    if (!box) {
        return;
    }
    setSidebarSelection(listEntry(SidebarTileKind::allItems));
    setSelectedObjectId(box->id());
}

void MainPasswordListViewModel::selectKey(const Notification& notification)
{
    const auto* posted = qobject_cast<const Key*>(notification.object.data());
    if (!posted) {
        return;
    }
    // The entry refers to the shared key object; only this user's keys have an entry in its sidebar.
    for (const std::shared_ptr<Key>& key : user()->keys()) {
        if (key.get() == posted) {
            setSidebarSelection(SidebarItem::forKey(key, key->name()));
            return;
        }
    }
}

void MainPasswordListViewModel::setSidebarSelection(std::optional<SidebarItem> selection)
{
    const bool sameEntry = selection.has_value() == m_sidebarSelection.has_value()
        && (!selection
            || (*selection == *m_sidebarSelection && selection->kind() == m_sidebarSelection->kind()
                && selection->title() == m_sidebarSelection->title()));
    m_sidebarSelection = std::move(selection);
    if (!sameEntry) {
        updateShownObject();
        Q_EMIT sidebarSelectionChanged();
    }
}

MainWindowLayout::Selection MainPasswordListViewModel::selection() const
{
    return m_sidebarSelection ? MainWindowLayout::Selection(m_sidebarSelection->kind()) : std::nullopt;
}

void MainPasswordListViewModel::setSelectedObjectId(std::optional<VaultObjectId> id)
{
    const bool changed = id != m_selectedObjectId;
    m_selectedObjectId = std::move(id);
    if (changed) {
        Q_EMIT selectedObjectIdChanged();
    }
    lookUpSelectedObject();
}

void MainPasswordListViewModel::lookUpSelectedObject()
{
    std::shared_ptr<VaultObject> found;
    if (m_selectedObjectId) {
        if (const std::shared_ptr<VaultObjectStore> store = m_services.list.source->vaultObjectStore()) {
            found = store->vaultObject(*m_selectedObjectId);
        }
    }
    const bool changed = found != m_selectedObject;
    m_selectedObject = std::move(found);
    // Whoever hears of the new object finds the shown one already up to date.
    updateShownObject();
    if (changed) {
        Q_EMIT selectedObjectChanged();
    }
}

void MainPasswordListViewModel::updateShownObject()
{
    std::shared_ptr<VaultObject> shown;
    // Asked at every keystroke in the search field: the selected item alone is matched, not the list.
    if (m_selectedObject && listsItem(m_selectedObject->credId(), m_selectedObject.get())) {
        shown = m_selectedObject;
    }
    if (shown != m_shownObject) {
        m_shownObject = std::move(shown);
        Q_EMIT shownObjectChanged();
    }
}

bool MainPasswordListViewModel::listHasItems() const
{
    const auto* loaded = std::get_if<Loaded>(&state());
    return loaded && !loaded->objects.isEmpty();
}

bool MainPasswordListViewModel::isListColumnCollapsed() const
{
    return MainWindowLayout::isListColumnCollapsed(selection(), listHasItems());
}

std::optional<SidebarItem::Kind> MainPasswordListViewModel::narrowingKind() const
{
    const SidebarItem::Kind kind = m_sidebarSelection ? m_sidebarSelection->kind() : SidebarItem::Kind::allItems;
    if (kind == SidebarItem::Kind::favorites || kind == SidebarItem::Kind::shared) {
        return kind;
    }
    return std::nullopt;
}

bool MainPasswordListViewModel::sidebarKeeps(const VaultObject& object) const
{
    const std::optional<SidebarItem::Kind> kind = narrowingKind();
    if (!kind) {
        return true;
    }
    return *kind == SidebarItem::Kind::favorites ? object.isFavorited() : object.isShared();
}

bool MainPasswordListViewModel::keeps(const VaultObject& object) const
{
    return PasswordListViewModel::keeps(object) && sidebarKeeps(object);
}

PasswordListViewModel::Objects MainPasswordListViewModel::vaultObjects() const
{
    Objects base = PasswordListViewModel::vaultObjects();
    if (!narrowingKind()) {
        return base;
    }
    Objects kept;
    for (const auto& object : base) {
        if (sidebarKeeps(*object)) {
            kept.append(object);
        }
    }
    return kept;
}

QCoro::Task<> MainPasswordListViewModel::restoreVaultAccess(LoginResponse login)
{
    QPointer<MainPasswordListViewModel> self(this);
    const std::shared_ptr<User> owner = user();
    const Services services = m_services;
    if (owner->serialNumber() && owner->encryptionKey()) {
        const std::optional<LockId> lockId = services.localLockId->value();
        if (!lockId) {
            throw RestoreVaultAccessError(RestoreVaultAccessErrorCode::noLocalLockId);
        }
        // Pairs this computer again with the user's own key material; the key data is not kept.
        auto pairing
            = services.vaultKeys->pairKeyByLogin(*lockId, login, *owner->serialNumber(), *owner->encryptionKey());
        co_await pairing;
    } else {
        const std::optional<CachedKeyData> cached = services.cachedKeys->cachedKeyData(login.userId);
        if (!cached) {
            throw RestoreVaultAccessError(RestoreVaultAccessErrorCode::noCachedKeyData);
        }
        auto publicKeyRequest = services.vaultWeb->getVaultPublicKey(login.userId);
        const GetVaultPublicKeyResponse publicKey = co_await publicKeyRequest;
        auto adding = services.vaultKeys->addComputerAsKey(*cached, publicKey.rsaPublicKey, login);
        const std::shared_ptr<User> computerKey = co_await adding;
        owner->setEncryptionKey(computerKey->encryptionKey());
        owner->setSerialNumber(computerKey->serialNumber());
        services.userStore->saveUsers();
    }
    if (!self) {
        co_return;
    }
    self->setState(Loading {});
    self->getAllVaultObjects(true);
}

} // namespace quillmar
