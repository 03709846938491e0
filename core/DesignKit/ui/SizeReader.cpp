#include "core/DesignKit/ui/SizeReader.h"

#include <QResizeEvent>
#include <QWidget>

namespace quillmar {

SizeReader::SizeReader(QWidget* widget, std::function<void(QSize)> onChange)
    : QObject(widget)
    , m_widget(widget)
    , m_onChange(std::move(onChange))
{
    widget->installEventFilter(this);
}

bool SizeReader::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_widget && event->type() == QEvent::Resize) {
        const QSize size = static_cast<QResizeEvent*>(event)->size();
        if (size != m_last) {
            m_last = size;
            m_onChange(size);
        }
    }
    return QObject::eventFilter(watched, event);
}

SizeReader* readSize(QWidget* widget, std::function<void(QSize)> onChange)
{
    return new SizeReader(widget, std::move(onChange));
}

} // namespace quillmar
