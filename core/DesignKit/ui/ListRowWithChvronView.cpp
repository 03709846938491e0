#include "core/DesignKit/ui/ListRowWithChvronView.h"

#include <QHBoxLayout>
#include <QLabel>

#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/ui/IconRegistry.h"

namespace quillmar {

ListRowWithChvronView::ListRowWithChvronView(
    const QString& title, const QString& detail, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent)
    , m_action(std::move(action))
{
    setCursor(Qt::PointingHandCursor);
    auto* titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("rowTitle"));
    auto* detailLabel = new QLabel(detail, this);
    detailLabel->setObjectName(QStringLiteral("rowDetail"));
    detailLabel->setStyleSheet(QStringLiteral("color: %1;").arg(colorOf(ColorName::secondary).name()));
    auto* chevron = new QLabel(this);
    chevron->setObjectName(QStringLiteral("rowChevron"));
    chevron->setPixmap(IconRegistry::symbol(
        QStringLiteral("chevron.right"), QSize(12, 12), colorOf(ColorName::secondary), devicePixelRatioF()));
    for (QLabel* label : { titleLabel, detailLabel, chevron }) {
        label->setTextFormat(Qt::PlainText);
        // The labels let clicks through to the row, so text and chevron act alike.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->addWidget(titleLabel);
    layout->addStretch(1);
    layout->addWidget(detailLabel);
    layout->addWidget(chevron);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action) {
            m_action();
        }
    });
}

QSize ListRowWithChvronView::sizeHint() const
{
    return layout()->sizeHint();
}

void ListRowWithChvronView::paintEvent(QPaintEvent*) { }

} // namespace quillmar
