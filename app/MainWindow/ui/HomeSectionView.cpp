#include "app/MainWindow/ui/HomeSectionView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "core/Account/User.h"
#include "core/DesignKit/FontStyle.h"
#include "core/DesignKit/ui/CenteringLabel.h"
#include "core/DesignKit/ui/FavoriteIcon.h"
#include "core/DesignKit/ui/Footnote.h"
#include "core/DesignKit/ui/QMSection.h"
#include "core/Foundation/DateExtensions.h"
#include "core/KeyDevices/Key.h"
#include "core/KeyDevices/Lock.h"
#include "core/PasswordScreens/ui/WebsiteIcon.h"
#include "core/VaultSessions/VaultObjectCache.h"

namespace quillmar {

namespace {

bool listsItems(HomeViewTileKind kind)
{
    switch (kind) {
    case HomeViewTileKind::favorites:
    case HomeViewTileKind::frequentlyUsed:
    case HomeViewTileKind::recentlyUsed:
    case HomeViewTileKind::recentlyCreated:
    case HomeViewTileKind::recentlyUpdated:
        return true;
    default:
        return false;
    }
}

QList<VaultObjectCacheItem> itemsOf(const VaultObjectCache& cache, HomeViewTileKind kind, const UserId& user)
{
    switch (kind) {
    case HomeViewTileKind::favorites:
        return cache.favorites(user);
    case HomeViewTileKind::frequentlyUsed:
        return cache.frequentlyUsed(user);
    case HomeViewTileKind::recentlyUsed:
        return cache.recentlyUsed(user);
    case HomeViewTileKind::recentlyCreated:
        return cache.recentlyCreated(user);
    case HomeViewTileKind::recentlyUpdated:
        return cache.recentlyUpdated(user);
    default:
        return {};
    }
}

// Only the three "recently" sections date their rows, each with its own date.
std::optional<QDateTime> dateLine(const VaultObjectCacheItem& item, HomeViewTileKind kind)
{
    switch (kind) {
    case HomeViewTileKind::recentlyUsed:
        return item.lastUsedAt;
    case HomeViewTileKind::recentlyCreated:
        return item.createdAt;
    case HomeViewTileKind::recentlyUpdated:
        return item.updatedAt;
    default:
        return std::nullopt;
    }
}

} // namespace

HomeSectionView::HomeSectionView(std::shared_ptr<User> user, HomeViewTileKind kind, Services services, QWidget* parent)
    : QWidget(parent)
    , m_user(std::move(user))
    , m_kind(kind)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("homeSection"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    if (listsItems(m_kind) && m_services.cache) {
        connect(m_services.cache.get(), &VaultObjectCache::cacheChanged, this, &HomeSectionView::refresh);
    }
    connect(m_user.get(), &User::keysChanged, this, &HomeSectionView::refresh);
    connect(m_user.get(), &User::locksChanged, this, &HomeSectionView::refresh);
    refresh();
}

QString HomeSectionView::header(HomeViewTileKind kind)
{
    return enumText(kind);
}

void HomeSectionView::refresh()
{
    if (m_section) {
        m_section->hide();
        m_section->deleteLater();
        m_section = nullptr;
    }
    QWidget* rows = makeRows();
    setVisible(rows != nullptr);
    if (!rows) {
        return;
    }
    m_section = new QMSection(header(m_kind), rows, QMSectionStyle::list, this);
    m_layout->addWidget(m_section);
}

namespace {

QLabel* plainLabel(const QString& name)
{
    auto* label = new QLabel(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

QWidget* HomeSectionView::makeRows()
{
    QList<QWidget*> rows;
    switch (m_kind) {
    case HomeViewTileKind::lockControl:
        if (m_services.makeLockControl) {
            rows.append(m_services.makeLockControl(m_user));
        }
        break;
    case HomeViewTileKind::keys:
        for (const std::shared_ptr<Key>& key : m_user->keys()) {
            QWidget* label = m_services.makeKeyLabel ? m_services.makeKeyLabel(key) : plainLabel(key->name());
            rows.append(row(label, key->name(), { HomeRoute::Kind::key, {}, key, nullptr }));
        }
        break;
    case HomeViewTileKind::locks:
        for (const std::shared_ptr<Lock>& lock : m_user->locks()) {
            QWidget* label = m_services.makeLockLabel ? m_services.makeLockLabel(lock) : plainLabel(lock->name());
            rows.append(row(label, lock->name(), { HomeRoute::Kind::lock, {}, nullptr, lock }));
        }
        break;
    case HomeViewTileKind::tips:
        break;
    default:
        if (m_services.cache) {
            for (const VaultObjectCacheItem& item : itemsOf(*m_services.cache, m_kind, m_user->id())) {
                rows.append(passwordRow(item));
            }
        }
        break;
    }
    if (rows.isEmpty()) {
        return nullptr;
    }
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QWidget* rowWidget : rows) {
        layout->addWidget(rowWidget);
    }
    return content;
}

QWidget* HomeSectionView::passwordRow(const VaultObjectCacheItem& item)
{
    // A stored icon text that is no address gives the icon no address: it shows its letters.
    std::optional<QUrl> url;
    if (item.imageIcon) {
        const QUrl parsed(*item.imageIcon, QUrl::StrictMode);
        if (parsed.isValid() && !item.imageIcon->isEmpty()) {
            url = parsed;
        }
    }
    auto* titleRow = new QWidget;
    auto* layout = new QHBoxLayout(titleRow);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    auto* title = new QLabel(item.title);
    title->setObjectName(QStringLiteral("homeRowTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setFont(fontFor(FontStyle::semibold, title->font()));
    texts->addWidget(title);
    auto* username = new Footnote(item.username);
    username->setTextFormat(Qt::PlainText);
    texts->addWidget(username);
    if (const std::optional<QDateTime> date = dateLine(item, m_kind)) {
        auto* dated = new Footnote(shortString(*date));
        dated->setObjectName(QStringLiteral("homeRowDate"));
        texts->addWidget(dated);
    }
    layout->addLayout(texts);
    layout->addStretch();
    layout->addWidget(new FavoriteIcon(item.isFavorited));
    // The website picture keeps its own colours; the label lines the titles up.
    auto* label = new CenteringLabel(new WebsiteIcon(item.title, url, false, m_services.icons), titleRow);
    return row(label, item.title, { HomeRoute::Kind::password, item, nullptr, nullptr });
}

QWidget* HomeSectionView::row(QWidget* label, const QString& name, const HomeRoute& route)
{
    // A flat button, so a row is reached by Tab and opened by Return or Space as well as by a click.
    auto* button = new QPushButton;
    button->setAutoDefault(true);
    button->setObjectName(QStringLiteral("homeRow"));
    button->setFlat(true);
    button->setAccessibleName(name);
    auto* layout = new QHBoxLayout(button);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->addWidget(label);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A row's label draws its icon as focused while the row's button has the keyboard.
    auto* centering = qobject_cast<CenteringLabel*>(label);
    if (!centering) {
        centering = label->findChild<CenteringLabel*>();
    }
    if (centering) {
        centering->followFocusOf(button);
    }
    button->setMinimumHeight(label->sizeHint().height() + 8);
    const std::function<void(const HomeRoute&)> open = m_services.open;
    connect(button, &QPushButton::clicked, this, [open, route] {
        if (open) {
            open(route);
        }
    });
    return button;
}

} // namespace quillmar
