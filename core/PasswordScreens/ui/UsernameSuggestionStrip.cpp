#include "core/PasswordScreens/ui/UsernameSuggestionStrip.h"

#include <algorithm>
#include <vector>

#include <QAbstractListModel>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>

#include "core/DesignKit/Spacing.h"
#include "core/DesignKit/ui/FocusRing.h"
#include "core/Foundation/FreeMemory.h"

namespace quillmar {

// The suggestions as positions in the known list, which is held once and never copied per keystroke.
class UsernameSuggestionModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    // Every username of the vault, shared with the form, whose members go before its child widgets:
    // this holds the last reference.
    ~UsernameSuggestionModel() override { releaseOnWorker(std::move(m_usernames)); }

    void setUsernames(const QStringList& usernames)
    {
        beginResetModel();
        m_usernames = usernames;
        m_matches.clear();
        m_typed.clear();
        endResetModel();
    }

    // Whether the suggestions changed.
    bool setTyped(const QString& typed)
    {
        std::vector<qsizetype> matches;
        // Read only: the known list is shared with the form, and a write access would copy it whole.
        const QStringList& usernames = m_usernames;
        if (!typed.isEmpty()) {
            // A text that holds the one typed before is held only by names that held that one: a
            // letter typed at either end looks at the last suggestions alone.
            if (!m_typed.isEmpty() && typed.contains(m_typed)) {
                for (const qsizetype at : m_matches) {
                    if (usernames[at].contains(typed)) {
                        matches.push_back(at);
                    }
                }
            } else {
                for (qsizetype at = 0; at < usernames.size(); ++at) {
                    if (usernames[at].contains(typed)) {
                        matches.push_back(at);
                    }
                }
            }
        }
        m_typed = typed;
        if (matches == m_matches) {
            return false;
        }
        beginResetModel();
        m_matches = std::move(matches);
        endResetModel();
        return true;
    }

    qsizetype count() const { return qsizetype(m_matches.size()); }
    const QString& name(qsizetype row) const { return m_usernames[m_matches[std::size_t(row)]]; }

    // The suggestion with the most characters: the one that needs the widest button, give or take a
    // narrow or wide letter.
    QString longest() const
    {
        qsizetype best = -1;
        for (const qsizetype at : m_matches) {
            if (best < 0 || m_usernames[at].size() > m_usernames[best].size()) {
                best = at;
            }
        }
        return best < 0 ? QString() : m_usernames[best];
    }

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(m_matches.size()); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount({})) {
            return {};
        }
        switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
        case Qt::AccessibleTextRole:
            return name(index.row());
        default:
            return {};
        }
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
    }

private:
    QStringList m_usernames;
    QString m_typed;
    std::vector<qsizetype> m_matches;
};

namespace {

// The room between two buttons.
constexpr int SuggestionGap = int(Spacing::standard);
// The widest button's text, in average letters: a longer name is shortened in its middle, and shown
// whole as its tool tip.
constexpr int SuggestionMaxLetters = 48;

// Draws each suggestion as a flat push button of the strip's one button size.
class SuggestionButtonDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize button;

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return button + QSize(SuggestionGap, 0);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : nullptr;
        if (!style) {
            return;
        }
        QStyleOptionButton face;
        face.initFrom(widget);
        face.rect = QRect(option.rect.topLeft(), button);
        face.features = QStyleOptionButton::Flat;
        face.state = QStyle::State_Enabled | QStyle::State_Raised;
        face.state.setFlag(QStyle::State_MouseOver, option.state.testFlag(QStyle::State_MouseOver));
        face.state.setFlag(QStyle::State_HasFocus, false);
        const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, &face, widget);
        face.text = face.fontMetrics.elidedText(
            index.data(Qt::DisplayRole).toString(), Qt::ElideMiddle, face.rect.width() - 2 * margin);
        style->drawControl(QStyle::CE_PushButton, &face, painter, widget);
        // The suggestion the keyboard is on wears the focus ring, inside its button.
        if (option.state.testFlag(QStyle::State_HasFocus)) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(QPen(FocusRing::colour(), 2));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(QRectF(face.rect).adjusted(1, 1, -1, -1), 4, 4);
            painter->restore();
        }
    }
};

} // namespace

UsernameSuggestionStrip::UsernameSuggestionStrip(QWidget* parent)
    : QListView(parent)
    , m_model(new UsernameSuggestionModel(this))
{
    setObjectName(QStringLiteral("usernameSuggestionStrip"));
    setAccessibleName(QStringLiteral("Username suggestions"));
    setModel(m_model);
    setItemDelegate(new SuggestionButtonDelegate(this));
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    // Every button has the same size, so the view places them without asking each for its size.
    setUniformItemSizes(true);
    setSpacing(0);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // No scroll indicators: a list view in one row turns a vertical wheel into a sideways scroll of
    // its own, and the suggestion that takes the focus is scrolled into sight.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    // Tab reaches the suggestions; a click on one must not take the focus from the username first.
    setFocusPolicy(Qt::TabFocus);
    // The focused suggestion shows its own ring.
    FocusRing::hideFor(this);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    // However many suggestions there are, the strip asks for no width: it scrolls instead.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    connect(this, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) {
            Q_EMIT suggestionTaken(m_model->name(index.row()));
        }
    });
    measure();
}

void UsernameSuggestionStrip::setUsernames(const QStringList& usernames)
{
    m_model->setUsernames(usernames);
    measure();
}

void UsernameSuggestionStrip::setTyped(const QString& typed)
{
    if (m_model->setTyped(typed)) {
        measure();
    }
}

qsizetype UsernameSuggestionStrip::count() const
{
    return m_model->count();
}

QString UsernameSuggestionStrip::suggestion(qsizetype row) const
{
    return row >= 0 && row < m_model->count() ? m_model->name(row) : QString();
}

void UsernameSuggestionStrip::changeEvent(QEvent* event)
{
    QListView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        measure();
    }
}

void UsernameSuggestionStrip::focusInEvent(QFocusEvent* event)
{
    QListView::focusInEvent(event);
    // Coming in by Tab starts at the first suggestion, by Shift+Tab at the last, as along a row of
    // buttons, wherever the keyboard left the strip before.
    const int row = event->reason() == Qt::TabFocusReason ? 0
        : event->reason() == Qt::BacktabFocusReason       ? int(m_model->count()) - 1
                                                          : -1;
    if (row >= 0 && row < m_model->count()) {
        setCurrentIndex(m_model->index(row));
    }
    if (currentIndex().isValid()) {
        scrollTo(currentIndex());
    }
}

bool UsernameSuggestionStrip::focusNextPrevChild(bool next)
{
    // Tab moves from one suggestion to the next; past the last (or before the first) it leaves.
    const int row = currentIndex().row() + (next ? 1 : -1);
    if (hasFocus() && currentIndex().isValid() && row >= 0 && row < m_model->count()) {
        setCurrentIndex(m_model->index(row));
        return true;
    }
    return QListView::focusNextPrevChild(next);
}

void UsernameSuggestionStrip::keyPressEvent(QKeyEvent* event)
{
    const bool press = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    if (press && event->modifiers() == Qt::NoModifier && currentIndex().isValid()) {
        // Taken here, so Return does not also reach the sheet's default button.
        event->accept();
        Q_EMIT suggestionTaken(m_model->name(currentIndex().row()));
        return;
    }
    QListView::keyPressEvent(event);
}

// One button size for all, from the style and the longest suggestion, and the strip's height from
// it: one row of buttons.
void UsernameSuggestionStrip::measure()
{
    ensurePolished();
    QStyleOptionButton face;
    face.initFrom(this);
    face.features = QStyleOptionButton::Flat;
    // The button's text is drawn inside its margins, with a letter to spare for a wider one.
    const int margin = style()->pixelMetric(QStyle::PM_ButtonMargin, &face, this);
    const int textWidth = std::min(
        face.fontMetrics.horizontalAdvance(m_model->longest()) + 2 * margin + face.fontMetrics.averageCharWidth(),
        SuggestionMaxLetters * face.fontMetrics.averageCharWidth());
    const QSize button
        = style()->sizeFromContents(QStyle::CT_PushButton, &face, QSize(textWidth, face.fontMetrics.height()), this);
    auto* delegate = static_cast<SuggestionButtonDelegate*>(itemDelegate());
    if (delegate->button != button) {
        delegate->button = button;
        // The view keeps the size it asked for until it is reset.
        reset();
    }
    setFixedHeight(button.height() + 2 * frameWidth());
}

} // namespace quillmar
