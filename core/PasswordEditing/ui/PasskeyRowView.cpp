#include "core/PasswordEditing/ui/PasskeyRowView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/FontStyle.h"
#include "core/DesignKit/Padding.h"
#include "core/DesignKit/Spacing.h"
#include "core/DesignKit/ui/IconLabel.h"
#include "core/Foundation/DateExtensions.h"

namespace quillmar {

PasskeyRowView::PasskeyRowView(const CredPasskey& passkey, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("passkeyRow"));
    auto* caption = new QLabel(QStringLiteral("passkey"), this);
    caption->setFont(fontFor(FontStyle::footnote, font()));
    QPalette accent = caption->palette();
    accent.setColor(QPalette::WindowText, colorOf(ColorName::accentColor));
    caption->setPalette(accent);

    auto* created = new QLabel(createdText(passkey), this);
    created->setObjectName(QStringLiteral("passkeyCreated"));
    QPalette secondary = created->palette();
    secondary.setColor(QPalette::WindowText, colorOf(ColorName::secondary));
    created->setPalette(secondary);
    auto* mark = new IconLabel(QStringLiteral("Passkey"), QStringLiteral("person.badge.key.fill"), this);
    mark->setObjectName(QStringLiteral("passkeyMark"));

    auto* row = new QHBoxLayout;
    row->addWidget(created);
    row->addStretch();
    row->addWidget(mark);
    row->addSpacing(static_cast<int>(Padding::small));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(static_cast<int>(Spacing::tiny));
    layout->addWidget(caption);
    layout->addLayout(row);
}

QString PasskeyRowView::createdText(const CredPasskey& passkey)
{
    const std::optional<QDateTime> createdAt = passkey.createdAt();
    return createdAt ? QStringLiteral("Created ") + formattedDate(*createdAt) : QStringLiteral("Passkey is Created");
}

} // namespace quillmar
