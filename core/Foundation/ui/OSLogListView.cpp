#include "core/Foundation/ui/OSLogListView.h"

#include <QAbstractListModel>
#include <QAction>
#include <QEvent>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/Foundation/BuildInfo.h"
#include "core/Foundation/LogEntryStyle.h"
#include "core/Foundation/OSLogViewModel.h"

namespace quillmar {

namespace {

enum Role { DetailRole = Qt::UserRole + 1 };

constexpr int MessagePadding = 4;

QFont captionFont(const QFont& base, qreal scale)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * scale);
    return font;
}

QFont messageFont(const QFont& base)
{
    return captionFont(base, 0.92);
}

QFont detailFont(const QFont& base)
{
    return captionFont(base, 0.85);
}

// Two lines per entry: the message, then its category and date in a quieter style, the shorter line
// centred under the longer one.
class LogEntryDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        background.text.clear();
        option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);

        const QString message = index.data(Qt::DisplayRole).toString();
        const QString detail = index.data(DetailRole).toString();
        const QFontMetrics messageMetrics(messageFont(option.font));
        const QFontMetrics detailMetrics(detailFont(option.font));
        const QRect area = option.rect.adjusted(MessagePadding, 0, -MessagePadding, 0);
        const int blockWidth = std::min(
            area.width(), std::max(messageMetrics.horizontalAdvance(message), detailMetrics.horizontalAdvance(detail)));

        painter->save();
        painter->setFont(messageFont(option.font));
        painter->setPen(option.palette.color(QPalette::Text));
        const QRect messageRect(area.left(), area.top(), blockWidth, messageMetrics.height());
        painter->drawText(messageRect, Qt::AlignHCenter | Qt::AlignVCenter,
            messageMetrics.elidedText(message, Qt::ElideRight, blockWidth));

        painter->setFont(detailFont(option.font));
        painter->setPen(option.palette.color(QPalette::PlaceholderText));
        const QRect detailRect(
            area.left(), messageRect.bottom() + 1 + MessagePadding, blockWidth, detailMetrics.height());
        painter->drawText(detailRect, Qt::AlignHCenter | Qt::AlignVCenter,
            detailMetrics.elidedText(detail, Qt::ElideRight, blockWidth));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QFontMetrics messageMetrics(messageFont(option.font));
        const QFontMetrics detailMetrics(detailFont(option.font));
        const int width = std::max(messageMetrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()),
            detailMetrics.horizontalAdvance(index.data(DetailRole).toString()));
        return { width + 2 * MessagePadding, messageMetrics.height() + MessagePadding + detailMetrics.height() };
    }
};

} // namespace

// The view model's entries as list rows; rebuilt as a whole on every read.
class LogEntryListModel final : public QAbstractListModel {
public:
    explicit LogEntryListModel(QObject* parent)
        : QAbstractListModel(parent)
    {
    }

    void setEntries(const QList<LogEntry>& entries)
    {
        beginResetModel();
        m_entries = entries;
        endResetModel();
    }

    void setColorScheme(ColorScheme scheme)
    {
        if (scheme == m_scheme) {
            return;
        }
        m_scheme = scheme;
        if (!m_entries.isEmpty()) {
            Q_EMIT dataChanged(index(0), index(rowCount() - 1), { Qt::BackgroundRole });
        }
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_entries.size()) {
            return {};
        }
        const LogEntry& entry = m_entries.at(index.row());
        switch (role) {
        case Qt::DisplayRole:
            return entry.message;
        case DetailRole:
            return QString(entry.category + u' ' + logEntryDateText(entry.date));
        case Qt::BackgroundRole:
            if (const auto color = logEntryBackgroundColor(entry.level, m_scheme)) {
                return QBrush(*color);
            }
            return {};
        default:
            return {};
        }
    }

private:
    QList<LogEntry> m_entries;
    ColorScheme m_scheme = ColorScheme::Light;
};

OSLogListView::OSLogListView(OSLogViewModel* viewModel, QWidget* parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_model(new LogEntryListModel(this))
    , m_list(new QListView(this))
    , m_toolbar(new QToolBar(this))
{
    m_toolbar->setObjectName(QStringLiteral("logToolbar"));
    m_shareAction = m_toolbar->addAction(tr("Share"));
    m_shareAction->setObjectName(QStringLiteral("shareAction"));
    m_shareAction->setToolTip(shareSubject());
    if (QWidget* button = m_toolbar->widgetForAction(m_shareAction)) {
        button->setObjectName(QStringLiteral("shareButton"));
    }
    connect(m_shareAction, &QAction::triggered, this, [this] {
        if (m_viewModel && !m_viewModel->logFile().isEmpty()) {
            Q_EMIT shareRequested(m_viewModel->logFile(), shareSubject(), shareMessage());
        }
    });

    m_list->setObjectName(QStringLiteral("logEntries"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new LogEntryDelegate(m_list));
    m_list->setUniformItemSizes(false);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_list);

    updateColorScheme();
    if (m_viewModel) {
        m_model->setEntries(m_viewModel->logMessages());
        connect(m_viewModel, &OSLogViewModel::logMessagesChanged, this,
            [this] { m_model->setEntries(m_viewModel->logMessages()); });
        connect(m_viewModel, &OSLogViewModel::logFileChanged, this, &OSLogListView::updateShareAction);
    }
    updateShareAction();
}

QString OSLogListView::shareSubject()
{
    return QStringLiteral("Quillmar Logs - version ") + BuildInfo::version();
}

QString OSLogListView::shareMessage()
{
    return QStringLiteral("Quillmar Logs");
}

void OSLogListView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange) {
        updateColorScheme();
    }
    QWidget::changeEvent(event);
}

void OSLogListView::updateColorScheme()
{
    // Qt 6.4 has no colour-scheme hint; a dark window background means a dark scheme.
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    m_model->setColorScheme(dark ? ColorScheme::Dark : ColorScheme::Light);
}

void OSLogListView::updateShareAction()
{
    m_shareAction->setVisible(m_viewModel && !m_viewModel->logFile().isEmpty());
}

} // namespace quillmar
