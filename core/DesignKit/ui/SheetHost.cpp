#include "core/DesignKit/ui/SheetHost.h"

#include <algorithm>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "core/DesignKit/ui/BannerHost.h"

namespace quillmar {

namespace sheethost_detail {

// A control that takes typed text.
bool isTextField(const QWidget* widget)
{
    if (const auto* field = qobject_cast<const QLineEdit*>(widget)) {
        return !field->isReadOnly();
    }
    if (const auto* edit = qobject_cast<const QTextEdit*>(widget)) {
        return !edit->isReadOnly();
    }
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(widget)) {
        return !edit->isReadOnly();
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
        return combo->isEditable();
    }
    return qobject_cast<const QAbstractSpinBox*>(widget) != nullptr;
}

QString plainText(const QAbstractButton* button)
{
    return QString(button->text()).remove(QLatin1Char('&')).trimmed();
}

// The window opener of the nearest window under `parent` whose own banner host has one: a sheet made
// without one still opens the log from an error's "Show Detail", as the window it lies over does.
WindowOpener* openerBeneath(QWidget* parent)
{
    for (QWidget* window = parent ? parent->window() : nullptr; window;
         window = window->parentWidget() ? window->parentWidget()->window() : nullptr) {
        for (const BannerHost* host : window->findChildren<BannerHost*>()) {
            if (host->window() == window && host->windowOpener()) {
                return host->windowOpener();
            }
        }
    }
    return nullptr;
}

} // namespace sheethost_detail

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
    // A dismissing button that takes the focus later (a page pushed, a form rebuilt) must not become
    // what Return presses either.
    m_focusFollower
        = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusMoved(now); });
    m_banner = new BannerHost(this, center, clock, opener ? opener : sheethost_detail::openerBeneath(parent));
    m_banner->setKeepsClearOfHeader(true);
    content->installEventFilter(this);
    nameAfterContent();
    if (height == Height::content) {
        setMinimumWidth(minimumSize.width());
        setFixedHeight(UnmeasuredHeight);
    } else {
        setMinimumSize(minimumSize);
    }
}

SheetHost::~SheetHost()
{
    // ~QDialog hides the sheet, which moves the focus, after this object's own part and members are
    // gone: the connection's context (the sheet itself) still lives then, so it would not stop it.
    disconnect(m_focusFollower);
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
    nameAfterContent();
    // A sheet of a sheet lies over it, from its top edge: the dialog's own centring guesses at the
    // window frame and would set it askew, a second window beside the first.
    auto* beneath = qobject_cast<SheetHost*>(parentWidget() ? parentWidget()->window() : nullptr);
    if (beneath && !event->spontaneous() && !testAttribute(Qt::WA_Moved)) {
        QRect placed(QPoint(), size());
        placed.moveCenter(beneath->geometry().center());
        placed.moveTop(beneath->geometry().top());
        setGeometry(placed);
        // Placed afresh at the next showing, as the dialog's own centring is.
        setAttribute(Qt::WA_Moved, false);
    }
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
        for (QPushButton* button : findChildren<QPushButton*>()) {
            if (isDismissButton(button)) {
                button->setAutoDefault(false);
            }
        }
    }
    const bool wasActive = !visible && isActiveWindow();
    QDialog::setVisible(visible);
    if (visible) {
        placeFirstFocus();
        return;
    }
    // The window beneath takes the keyboard back, where the system would not hand it on (no window
    // manager, or none that follows a closed sheet to its parent): the user goes on there.
    QWidget* beneath = parentWidget() ? parentWidget()->window() : nullptr;
    const QWidget* active = QApplication::activeWindow();
    if (wasActive && beneath && beneath->isVisible() && (!active || active == this)) {
        beneath->activateWindow();
    }
}

bool SheetHost::isDismissButton(const QWidget* widget) const
{
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    if (!button) {
        return false;
    }
    if (button == m_cancelButton.data() || button->objectName() == u"navigationClose") {
        return true;
    }
    const QString text = sheethost_detail::plainText(button);
    return text == u"Close" || text == u"Cancel";
}

QList<QWidget*> SheetHost::keyViewOrder() const
{
    struct Stop {
        QWidget* widget;
        QRect area;
    };
    QList<Stop> stops;
    for (QWidget* widget : findChildren<QWidget*>()) {
        if (!(widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy() || widget->isWindow()
            || !widget->isEnabled() || !widget->isVisibleTo(this)) {
            continue;
        }
        // Where it is laid out, not where a scrolled form shows it now: a field scrolled above the
        // view still comes before the controls under it.
        QPoint at = widget->mapTo(this, QPoint(0, 0));
        for (QWidget* ancestor = widget->parentWidget(); ancestor && ancestor != this;
             ancestor = ancestor->parentWidget()) {
            if (auto* area = qobject_cast<QAbstractScrollArea*>(ancestor)) {
                at += QPoint(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value());
            }
        }
        stops.append({ widget, QRect(at, widget->size()) });
    }
    std::stable_sort(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) {
        return a.area.top() != b.area.top() ? a.area.top() < b.area.top() : a.area.left() < b.area.left();
    });
    // Lines: a control that starts above the middle of the line's first control stands beside it. A
    // control inside the first (a list's rows in its scroll area) does not: it starts lines of its own.
    QList<QWidget*> order;
    for (qsizetype first = 0; first < stops.size();) {
        qsizetype end = first + 1;
        while (end < stops.size() && stops[end].area.top() < stops[first].area.center().y()
            && !stops[first].widget->isAncestorOf(stops[end].widget)) {
            ++end;
        }
        std::stable_sort(stops.begin() + first, stops.begin() + end,
            [](const Stop& a, const Stop& b) { return a.area.left() < b.area.left(); });
        for (qsizetype i = first; i < end; ++i) {
            order.append(stops[i].widget);
        }
        first = end;
    }
    return order;
}

bool SheetHost::focusNextPrevChild(bool next)
{
    const QList<QWidget*> order = keyViewOrder();
    if (order.isEmpty()) {
        return QDialog::focusNextPrevChild(next);
    }
    qsizetype at = -1;
    for (QWidget* current = QApplication::focusWidget(); current && current != this && at < 0;
         current = current->parentWidget()) {
        at = order.indexOf(current);
    }
    const qsizetype count = order.size();
    const qsizetype to = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    QWidget* target = order.at(to);
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // A control below a scrolled form's fold is brought into view, as Tab does there by itself.
    for (QWidget* ancestor = target->parentWidget(); ancestor && ancestor != this;
         ancestor = ancestor->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(ancestor)) {
            area->ensureWidgetVisible(target);
        }
    }
    return true;
}

void SheetHost::placeFirstFocus()
{
    const QList<QWidget*> order = keyViewOrder();
    QWidget* current = focusWidget();
    if (current && sheethost_detail::isTextField(current)) {
        return;
    }
    for (QWidget* stop : order) {
        if (sheethost_detail::isTextField(stop)) {
            stop->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    if (current && current != this && !isDismissButton(current)) {
        return;
    }
    for (QWidget* stop : order) {
        if (!isDismissButton(stop)) {
            stop->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // Nothing but the way out: no control holds the focus until the user moves it there.
    setFocus(Qt::OtherFocusReason);
}

void SheetHost::focusMoved(QWidget* now)
{
    if (!now || !isAncestorOf(now) || !isDismissButton(now)) {
        return;
    }
    auto* button = qobject_cast<QPushButton*>(now);
    if (!button) {
        return;
    }
    button->setAutoDefault(false);
    if (button->isDefault()) {
        button->setDefault(false);
        QPushButton* own = m_actionButton ? m_actionButton.data() : m_noDefault;
        if (own) {
            own->setDefault(true);
        }
    }
}

bool SheetHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_content && event->type() == QEvent::WindowTitleChange) {
        nameAfterContent();
    }
    return QDialog::eventFilter(watched, event);
}

void SheetHost::nameAfterContent()
{
    // The sheet shows no title of its own: a screen reader names it by its content's ("Edit
    // Password").
    const QString title = m_content->windowTitle();
    setAccessibleName(title.isEmpty() ? m_content->accessibleName() : title);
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
