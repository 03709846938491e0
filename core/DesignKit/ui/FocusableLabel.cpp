#include "core/DesignKit/ui/FocusableLabel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QPainter>
#include <QStyle>

namespace quillmar {

namespace {

// What a screen reader hears of the label: static text, named by its text unless given a name.
class FocusableLabelAccessible : public QAccessibleWidget {
public:
    explicit FocusableLabelAccessible(FocusableLabel* label)
        : QAccessibleWidget(label, QAccessible::StaticText)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        QString given = QAccessibleWidget::text(kind);
        if (kind == QAccessible::Name && given.isEmpty()) {
            given = static_cast<const FocusableLabel*>(widget())->text();
        }
        return given;
    }
};

QAccessibleInterface* accessibleFor(const QString& className, QObject* object)
{
    if (className == QLatin1String(FocusableLabel::staticMetaObject.className())) {
        if (auto* label = qobject_cast<FocusableLabel*>(object)) {
            return new FocusableLabelAccessible(label);
        }
    }
    return nullptr;
}

} // namespace

FocusableLabel::FocusableLabel(const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
{
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFor);
        return true;
    }();
    Q_UNUSED(installed);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred, QSizePolicy::Label));
}

void FocusableLabel::setText(const QString& text)
{
    if (text == m_text) {
        return;
    }
    m_text = text;
    updateGeometry();
    update();
    if (accessibleName().isEmpty()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void FocusableLabel::setAlignment(Qt::Alignment alignment)
{
    if (alignment == m_alignment) {
        return;
    }
    m_alignment = alignment;
    updateGeometry();
    update();
}

int FocusableLabel::textFlags() const
{
    const Qt::LayoutDirection direction = m_text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    return int(QStyle::visualAlignment(direction, m_alignment))
        | (direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
}

QSize FocusableLabel::sizeHint() const
{
    // Measured from the left, as a label measures itself: centred in a wide box, a line's width would
    // come out a pixel off half the time.
    const int flags = textFlags() & ~int(Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask);
    const QSize text = fontMetrics().boundingRect(QRect(0, 0, 2000, 2000), flags, m_text).size();
    return text.grownBy(contentsMargins()).expandedTo(minimumSize());
}

void FocusableLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), textFlags(), palette(), isEnabled(), m_text, foregroundRole());
}

void FocusableLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

} // namespace quillmar
