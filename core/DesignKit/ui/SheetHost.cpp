#include "core/DesignKit/ui/SheetHost.h"

#include <QEvent>
#include <QKeyEvent>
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
    // The content's own default button, if it made one, is the sheet's action on Return.
    for (QPushButton* button : content->findChildren<QPushButton*>()) {
        if (button->isDefault()) {
            m_actionButton = button;
            break;
        }
    }
    m_banner = new BannerHost(this, center, clock, opener);
    m_banner->setKeepsClearOfHeader(true);
    if (height == Height::content) {
        setMinimumWidth(minimumSize.width());
        setFixedHeight(UnmeasuredHeight);
    } else {
        setMinimumSize(minimumSize);
    }
}

void SheetHost::reject()
{
    if (!m_cancelButton) {
        QDialog::reject();
        return;
    }
    // The button decides: it closes, asks first, or (disabled while the form saves) does nothing.
    if (m_cancelButton->isEnabled()) {
        m_cancelButton->click();
    }
}

void SheetHost::keyPressEvent(QKeyEvent* event)
{
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!isReturn || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QDialog::keyPressEvent(event);
        return;
    }
    event->accept();
    // A button the user has moved to answers Return itself; otherwise only the content's own action
    // runs (a field that acts on Return has done so already).
    if (qobject_cast<QPushButton*>(focusWidget()) != nullptr) {
        return;
    }
    if (m_actionButton && m_actionButton->isVisible() && m_actionButton->isEnabled()) {
        m_actionButton->click();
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

void SheetHost::setVisible(bool visible)
{
    if (visible) {
        // A dialog makes a default of its own when it is shown without one, and falls back to a
        // default whenever the focus leaves a button: the first button it meets, often "Close" or
        // "Cancel", would look like what Return presses, though only the content's own action may.
        // The content's action, made the default again now that it is the sheet's, is the dialog's
        // own; without one, a hidden stand-in is, so no visible button ever takes that place.
        QPushButton* own = m_actionButton;
        if (!own) {
            if (!m_noDefault) {
                m_noDefault = new QPushButton(this);
                m_noDefault->setObjectName(QStringLiteral("sheetNoDefault"));
                m_noDefault->hide();
            }
            own = m_noDefault;
        }
        own->setDefault(false);
        own->setDefault(true);
    }
    QDialog::setVisible(visible);
}

bool SheetHost::event(QEvent* event)
{
    const bool handled = QDialog::event(event);
    // The content asked for a new layout (it grew or shrank): measure it again.
    if (event->type() == QEvent::LayoutRequest && m_height == Height::content && isVisible()) {
        QTimer::singleShot(0, this, &SheetHost::measure);
    }
    return handled;
}

void SheetHost::measure()
{
    // The layout's own measure honours the content's fixed and minimum heights and the margins.
    QLayout* own = layout();
    const int height = own->hasHeightForWidth() ? own->totalHeightForWidth(width()) : own->totalSizeHint().height();
    if (height > 0 && height != m_sheetHeight) {
        m_sheetHeight = height;
        setFixedHeight(height);
    }
}

} // namespace quillmar
