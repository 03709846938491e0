#include "core/DesignKit/ui/QMForm.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "core/DesignKit/Spacing.h"
#include "core/DesignKit/ui/BackgroundView.h"

namespace quillmar {

QMForm::QMForm(QWidget* parent)
    : QWidget(parent)
    , m_background(nullptr)
    , m_sections(nullptr)
{
    setObjectName(QStringLiteral("qmForm"));
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("qmFormColumn"));
    m_sections = new QVBoxLayout(column);
    const int margin = static_cast<int>(Spacing::standard);
    m_sections->setContentsMargins(margin, margin, margin, margin);
    m_sections->setSpacing(static_cast<int>(Spacing::standard));
    m_sections->addStretch(1);
    // The scroll area's own background is hidden so the app background shows through.
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("qmFormScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(column);
    // The keyboard moves between the sections' controls, and the scroll area follows the one focused;
    // a stop on the area itself would be an empty one.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea#qmFormScroll, QWidget#qmFormColumn { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    m_background = new BackgroundView(scroll, false, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_background);
}

void QMForm::addSection(QWidget* section)
{
    // Before the closing stretch, so sections stay at the top.
    m_sections->insertWidget(m_sections->count() - 1, section);
}

} // namespace quillmar
