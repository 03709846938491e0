#include "core/DesignKit/ui/SheetHost.h"

#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "core/DesignKit/ui/BannerHost.h"

namespace quillmar {

SheetHost::SheetHost(QWidget* parent, QWidget* content, QSize minimumSize, NotificationCenter& center, Clock& clock,
    WindowOpener* opener, Height height)
    : QDialog(parent)
    , m_content(content)
    , m_height(height)
{
    setObjectName(QStringLiteral("sheetHost"));
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    content->setParent(this);
    layout->addWidget(content);
    m_banner = new BannerHost(this, center, clock, opener);
    if (height == Height::content) {
        setMinimumWidth(minimumSize.width());
        setFixedHeight(UnmeasuredHeight);
        content->installEventFilter(this);
    } else {
        setMinimumSize(minimumSize);
    }
}

void SheetHost::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_height == Height::content) {
        // Measured once laid out, as a view reports its size after its first layout.
        QTimer::singleShot(0, this, &SheetHost::measure);
    }
}

bool SheetHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_content && event->type() == QEvent::LayoutRequest && isVisible()) {
        QTimer::singleShot(0, this, &SheetHost::measure);
    }
    return QDialog::eventFilter(watched, event);
}

void SheetHost::measure()
{
    const QMargins margins = layout()->contentsMargins();
    const int contentHeight = m_content->hasHeightForWidth() ? m_content->heightForWidth(m_content->width())
                                                             : m_content->sizeHint().height();
    const int height = contentHeight + margins.top() + margins.bottom();
    if (height > 0 && height != m_sheetHeight) {
        m_sheetHeight = height;
        setFixedHeight(height);
    }
}

} // namespace quillmar
