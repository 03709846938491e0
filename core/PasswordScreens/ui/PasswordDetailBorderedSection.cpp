#include "core/PasswordScreens/ui/PasswordDetailBorderedSection.h"

#include <QFrame>
#include <QPainter>
#include <QVBoxLayout>

#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/CornerRadius.h"
#include "core/DesignKit/Padding.h"
#include "core/DesignKit/Spacing.h"

namespace quillmar {

namespace {

// The rounded, outlined card, drawn by hand: a style sheet on it would put every widget inside under
// Qt's style-sheet style, which polishes, measures and paints each of them far more slowly, and a
// card is made each time an item is shown or edited.
class DetailCard : public QFrame {
public:
    explicit DetailCard(QWidget* parent)
        : QFrame(parent)
    {
        setObjectName(QStringLiteral("detailCard"));
        // The outline's line, inside which the content lies.
        setContentsMargins(OutlineWidth, OutlineWidth, OutlineWidth, OutlineWidth);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(colorOf(ColorName::listSeparator), OutlineWidth));
        painter.setBrush(colorOf(ColorName::containerColor));
        const qreal inset = OutlineWidth / 2.0;
        painter.drawRoundedRect(
            QRectF(rect()).adjusted(inset, inset, -inset, -inset), CornerRadius::standard, CornerRadius::standard);
    }

private:
    static constexpr int OutlineWidth = 1;
};

} // namespace

PasswordDetailBorderedSection::PasswordDetailBorderedSection(
    QWidget* content, QWidget* header, QWidget* footer, QWidget* parent)
    : QWidget(parent)
    , m_card(new DetailCard(this))
{
    auto* cardLayout = new QVBoxLayout(m_card);
    const int padding = static_cast<int>(Padding::input);
    cardLayout->setContentsMargins(padding, padding, padding, padding);
    content->setParent(m_card);
    cardLayout->addWidget(content);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(static_cast<int>(Spacing::small));
    if (header) {
        header->setParent(this);
        layout->addWidget(header);
    }
    layout->addWidget(m_card);
    if (footer) {
        footer->setParent(this);
        layout->addWidget(footer);
    }
}

} // namespace quillmar
