#include "core/PasswordEditing/ui/PINViewContainer.h"

#include <algorithm>

#include <QFocusEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QStyle>

#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/CornerRadius.h"
#include "core/DesignKit/FontStyle.h"
#include "core/DesignKit/Padding.h"
#include "core/DesignKit/ui/FocusRing.h"
#include "core/PasswordEditing/PinEntryRule.h"

namespace quillmar {

PINViewContainer::PINViewContainer(int count, std::function<void()> callback, QLineEdit* content, QWidget* parent)
    : QWidget(parent)
    , m_count(count)
    , m_callback(std::move(callback))
    , m_content(content)
{
    setObjectName(QStringLiteral("pinViewContainer"));
    QFont titleFont = fontFor(FontStyle::title, font());
    titleFont.setStyleHint(QFont::Monospace);
    titleFont.setFixedPitch(true);
    // The field masks each typed digit with the style's password character; each placeholder cell is
    // that character's width, so a typed digit covers exactly the cell it empties.
    const QChar mask(static_cast<char16_t>(style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, this)));
    const int cellWidth = QFontMetrics(titleFont).horizontalAdvance(mask);
    // QLineEdit keeps a fixed 2 px between its edge and its text.
    constexpr int fieldTextInset = 2;
    const int digitsWidth = cellWidth * m_count + 2 * fieldTextInset;

    auto* dotsRow = new QWidget(this);
    dotsRow->setObjectName(QStringLiteral("pinPlaceholders"));
    auto* dots = new QHBoxLayout(dotsRow);
    dots->setContentsMargins(fieldTextInset, 0, fieldTextInset, 0);
    dots->setSpacing(0);
    for (int index = 0; index < m_count; ++index) {
        auto* dot = new QLabel(QString(mask), dotsRow);
        dot->setFixedWidth(cellWidth);
        dot->setFont(titleFont);
        dot->setAlignment(Qt::AlignCenter);
        QPalette palette = dot->palette();
        palette.setColor(QPalette::WindowText, colorOf(ColorName::secondary));
        dot->setPalette(palette);
        // Hidden dots keep their place, so the rest do not move.
        QSizePolicy policy = dot->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        dot->setSizePolicy(policy);
        dots->addWidget(dot);
        m_dots.append(dot);
    }
    dotsRow->setFixedWidth(digitsWidth);

    m_content->setParent(this);
    m_content->setFont(titleFont);
    m_content->setFrame(false);
    m_content->setFixedWidth(digitsWidth);
    m_content->setTextMargins(0, static_cast<int>(Padding::input), 0, static_cast<int>(Padding::input));
    m_content->setStyleSheet(QStringLiteral("background: transparent;"));

    auto* layers = new QWidget(this);
    auto* stack = new QStackedLayout(layers);
    stack->setStackingMode(QStackedLayout::StackAll);
    stack->addWidget(m_content);
    stack->addWidget(dotsRow);
    // The field on top, where the typing goes.
    m_content->raise();

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(HorizontalInset, 0, HorizontalInset, 0);
    outer->addWidget(layers, 0, Qt::AlignCenter);

    // The boxes draw their own rounded fill (paintEvent) over whatever lies behind them.
    setFixedWidth(digitsWidth + 2 * HorizontalInset);

    connect(m_content, &QLineEdit::textChanged, this, &PINViewContainer::pinEdited);
    m_content->installEventFilter(this);
    // A click anywhere on the boxes types into the field, and the focus shows round the boxes, not
    // round the field inside them.
    setFocusProxy(m_content);
    FocusRing::drawAround(m_content, this);
    refreshDots();
}

void PINViewContainer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), CornerRadius::standard, CornerRadius::standard);
    painter.fillPath(box, colorOf(ColorName::inputContainerColor));
}

QString PINViewContainer::pin() const
{
    return m_content->text();
}

void PINViewContainer::setPin(const QString& pin)
{
    m_content->setText(pin);
}

int PINViewContainer::visibleDots() const
{
    return static_cast<int>(
        std::count_if(m_dots.cbegin(), m_dots.cend(), [](QLabel* dot) { return !dot->isHidden(); }));
}

bool PINViewContainer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_content) {
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::FocusIn: {
        // Coming back to the window keeps a half-typed PIN going; any other way in starts afresh.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            m_content->selectAll();
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // No caret between the dots: a press selects the whole PIN.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            startAfresh();
        }
        return true;
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        // Nor a dragged part-selection.
        return true;
    case QEvent::KeyPress:
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Backspace:
            m_content->clear();
            return true;
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
            return true;
        default:
            break;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void PINViewContainer::mousePressEvent(QMouseEvent* event)
{
    // The margins around the field are part of the box too.
    if (event->button() == Qt::LeftButton) {
        startAfresh();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void PINViewContainer::startAfresh()
{
    if (!m_content->isEnabled()) {
        return;
    }
    m_content->setFocus(Qt::MouseFocusReason);
    m_content->selectAll();
}

void PINViewContainer::pinEdited(const QString& text)
{
    // The write-back below changes the text again; that change is the same entry, not a new one.
    if (m_rewriting) {
        return;
    }
    const QString trimmed = PinEntryRule::trimmed(text);
    if (trimmed != text) {
        m_rewriting = true;
        m_content->setText(trimmed);
        m_rewriting = false;
    }
    refreshDots();
    if (!m_suspended && PinEntryRule::isComplete(trimmed, m_count) && m_callback) {
        m_callback();
    }
}

void PINViewContainer::refreshDots()
{
    const qsizetype typed = PinEntryRule::characterCount(m_content->text());
    for (int index = 0; index < m_dots.size(); ++index) {
        m_dots.at(index)->setHidden(index < typed);
    }
}

} // namespace quillmar
