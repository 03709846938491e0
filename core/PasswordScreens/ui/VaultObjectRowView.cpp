#include "core/PasswordScreens/ui/VaultObjectRowView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/DesignKit/FontStyle.h"
#include "core/DesignKit/ui/CenteringLabel.h"
#include "core/DesignKit/ui/FavoriteIcon.h"
#include "core/DesignKit/ui/Footnote.h"
#include "core/PasswordScreens/ui/WebsiteIcon.h"
#include "core/Vault/VaultObject.h"

namespace quillmar {

VaultObjectRowView::VaultObjectRowView(
    std::shared_ptr<VaultObject> vaultObject, WebsiteIconSources iconSources, QWidget* trailing, QWidget* parent)
    : QWidget(parent)
    , m_vaultObject(std::move(vaultObject))
{
    setObjectName(QStringLiteral("vaultObjectRow"));
    m_icon = new WebsiteIcon(m_vaultObject->title(), m_vaultObject->websiteURL(), false, std::move(iconSources));
    auto* titleRow = new QWidget;
    m_title = new QLabel(titleRow);
    m_title->setObjectName(QStringLiteral("rowTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(fontFor(FontStyle::semibold, font()));
    m_username = new Footnote(QString(), titleRow);
    m_username->setObjectName(QStringLiteral("rowUsername"));
    m_username->setTextFormat(Qt::PlainText);
    auto* texts = new QVBoxLayout;
    texts->addWidget(m_title);
    texts->addWidget(m_username);

    auto* row = new QHBoxLayout(titleRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->addLayout(texts, 1);
    if (trailing) {
        trailing->setParent(titleRow);
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    } else {
        m_favorite = new FavoriteIcon(false, titleRow);
        m_favorite->setObjectName(QStringLiteral("favoriteMark"));
        row->addWidget(m_favorite, 0, Qt::AlignVCenter);
    }
    // The website picture keeps its own colours; the label lines the titles of a column of rows up.
    auto* label = new CenteringLabel(m_icon, titleRow);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(label);

    VaultObject* item = m_vaultObject.get();
    connect(item, &VaultObject::usernameChanged, this, &VaultObjectRowView::refresh);
    connect(item, &VaultObject::usagesChanged, this, &VaultObjectRowView::refresh);
    connect(item, &VaultObject::metaChanged, this, &VaultObjectRowView::refresh);
    refresh();
}

void VaultObjectRowView::refresh()
{
    m_title->setText(m_vaultObject->title());
    m_username->setText(m_vaultObject->username());
    if (m_favorite) {
        m_favorite->setFavorited(m_vaultObject->isFavorited());
    }
}

} // namespace quillmar
