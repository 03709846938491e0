#include "app/MainWindow/ui/ItemDetailRemoveConfirmation.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/DesignKit/FontStyle.h"
#include "core/DesignKit/ui/LoadingButton.h"

namespace quillmar {

ItemDetailRemoveConfirmation::ItemDetailRemoveConfirmation(
    const QString& title, const QString& message, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("removeConfirmation"));
    setWindowTitle(title);
    setAccessibleName(title);
    setWindowModality(Qt::WindowModal);
    auto* heading = new QLabel(title, this);
    heading->setFont(fontFor(FontStyle::headline, font()));
    auto* text = new QLabel(message, this);
    text->setObjectName(QStringLiteral("removeMessage"));
    text->setWordWrap(true);
    for (QLabel* label : { heading, text }) {
        label->setTextFormat(Qt::PlainText);
    }
    m_confirm = new LoadingButton(
        title, ButtonRole::destructive, LoadingButton::Look::primary,
        [this] {
            if (!m_removing) {
                Q_EMIT removeRequested();
            }
        },
        this);
    m_confirm->setObjectName(QStringLiteral("confirmRemove"));
    m_confirm->setAccessibleName(title);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelRemove"));
    cancel->setAutoDefault(false);
    m_cancel = cancel;
    connect(cancel, &QPushButton::clicked, this, &ItemDetailRemoveConfirmation::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_confirm);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(text);
    layout->addLayout(buttons);
    setMinimumWidth(320);
}

void ItemDetailRemoveConfirmation::setRemoving(bool removing)
{
    m_removing = removing;
    m_confirm->setLoading(removing);
    m_cancel->setEnabled(!removing);
}

void ItemDetailRemoveConfirmation::reject()
{
    // A removal under way ends with its own outcome; closing now would hide it.
    if (!m_removing) {
        QDialog::reject();
    }
}

} // namespace quillmar
