#include "core/LogViewer/ui/OSLogListView.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <QAbstractListModel>
#include <QAction>
#include <QEvent>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QTextLayout>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/ui/IconRegistry.h"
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

// The text laid out in `width`, its lines centred and wrapped at word boundaries (anywhere in a word
// longer than the width), from the top left of the returned layout.
std::unique_ptr<QTextLayout> wrapped(const QString& text, const QFont& font, int width)
{
    auto layout = std::make_unique<QTextLayout>(QString(text).replace(QLatin1Char('\n'), QChar::LineSeparator), font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->beginLayout();
    qreal y = 0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout->endLayout();
    return layout;
}

// Whether `text` reads on every colour of `backgrounds`.
bool readsOnAll(const QColor& text, const QList<QColor>& backgrounds)
{
    return std::all_of(backgrounds.cbegin(), backgrounds.cend(),
        [&text](const QColor& background) { return contrastRatio(text, background) >= MinimumTextContrast; });
}

// `quiet` where it reads on each of `backgrounds`; otherwise the colour it shows there, moved towards
// `full`, the row's primary text colour, only as far as it must to keep text readable. The error rows'
// fixed shades are darker than the list, and the plain secondary grey does not read on them.
QColor readableQuietText(const QColor& quiet, const QColor& full, const QList<QColor>& backgrounds)
{
    if (backgrounds.isEmpty() || readsOnAll(quiet, backgrounds)) {
        return quiet;
    }
    const auto mix = [](const QColor& from, const QColor& to, float t) {
        return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t,
            from.greenF() + (to.greenF() - from.greenF()) * t, from.blueF() + (to.blueF() - from.blueF()) * t);
    };
    const QColor shown = mix(backgrounds.constFirst(), quiet, quiet.alphaF());
    for (int percent = 5; percent < 100; percent += 5) {
        const QColor candidate = mix(shown, full, percent / 100.0f);
        if (readsOnAll(candidate, backgrounds)) {
            return candidate;
        }
    }
    return full;
}

// The colours of `band` of `drawn`, each once: what a line of text there is drawn on.
QList<QColor> coloursIn(const QImage& drawn, const QRect& band)
{
    QList<QColor> colours;
    const QRect inside = band.intersected(drawn.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); x += std::max(1, inside.width() / 8)) {
            const QColor colour = drawn.pixelColor(x, y);
            if (!colours.contains(colour)) {
                colours.append(colour);
            }
        }
    }
    return colours;
}

int heightOf(const QTextLayout& layout)
{
    return static_cast<int>(std::ceil(layout.boundingRect().height()));
}

// Two lines per entry: the message, then its category and date in a quieter style, the shorter line
// centred under the longer one. Each is shown whole: a text wider than the list wraps onto further
// lines and the row grows with it.
class LogEntryDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The row's background as the style draws it now, a current row's focus fill included, drawn
        // into an image first: the quiet line's colour is chosen against what is really behind it.
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        background.text.clear();
        background.rect = QRect(QPoint(0, 0), option.rect.size());
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QImage drawn(option.rect.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        drawn.setDevicePixelRatio(ratio);
        drawn.fill(option.palette.color(QPalette::Base));
        {
            QPainter onImage(&drawn);
            option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &background, &onImage, option.widget);
        }
        painter->drawImage(option.rect.topLeft(), drawn);

        const QRect area = option.rect.adjusted(MessagePadding, 0, -MessagePadding, 0);
        const int width = blockWidth(option.font, index, area.width());
        const auto message = wrapped(index.data(Qt::DisplayRole).toString(), messageFont(option.font), width);
        const auto detail = wrapped(index.data(DetailRole).toString(), detailFont(option.font), width);
        // Where the quiet line's letters stand: the block's width, the line's middle (the row's edges
        // may carry the style's frame, which no letter is drawn on).
        const int detailHeight = heightOf(*detail);
        const QRect detailBand(QPoint(MessagePadding, heightOf(*message) + MessagePadding + detailHeight / 5),
            QSize(width, std::max(1, detailHeight - 2 * (detailHeight / 5))));
        const QList<QColor> behind = coloursIn(drawn,
            QRect((QPointF(detailBand.topLeft()) * ratio).toPoint(), (QSizeF(detailBand.size()) * ratio).toSize()));

        const QColor text = option.palette.color(QPalette::Text);
        painter->save();
        painter->setPen(text);
        message->draw(painter, area.topLeft());
        painter->setPen(readableQuietText(option.palette.color(QPalette::PlaceholderText), text, behind));
        detail->draw(painter, QPointF(area.left(), area.top() + heightOf(*message) + MessagePadding));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int available = availableWidth(option);
        const int width = blockWidth(option.font, index, available);
        const auto message = wrapped(index.data(Qt::DisplayRole).toString(), messageFont(option.font), width);
        const auto detail = wrapped(index.data(DetailRole).toString(), detailFont(option.font), width);
        return { width + 2 * MessagePadding, heightOf(*message) + MessagePadding + heightOf(*detail) };
    }

private:
    // The list's width less the row's padding: rows never ask for more, so they wrap instead.
    static int availableWidth(const QStyleOptionViewItem& option)
    {
        const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        const int viewWidth = view ? view->viewport()->width() : option.rect.width();
        return std::max(1, viewWidth - 2 * MessagePadding);
    }

    // As wide as the longer of the two texts on one line, at most `available`.
    static int blockWidth(const QFont& font, const QModelIndex& index, int available)
    {
        // In fractions, rounded up: a width a fraction short of the text would wrap its last word.
        const QFontMetricsF messageMetrics(messageFont(font));
        const QFontMetricsF detailMetrics(detailFont(font));
        const qreal natural = std::max(messageMetrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()),
            detailMetrics.horizontalAdvance(index.data(DetailRole).toString()));
        return std::max(1, std::min(available, static_cast<int>(std::ceil(natural)) + 1));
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
    updateShareIcon();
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
    // Rows are measured against the list's width: a wider or narrower list lays them out again.
    m_list->setResizeMode(QListView::Adjust);
    m_list->setWordWrap(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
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
        updateShareIcon();
    }
    QWidget::changeEvent(event);
}

void OSLogListView::updateColorScheme()
{
    // Qt 6.4 has no colour-scheme hint; a dark window background means a dark scheme.
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    m_model->setColorScheme(dark ? ColorScheme::Dark : ColorScheme::Light);
}

void OSLogListView::updateShareIcon()
{
    // The share picture from our own set, in the toolbar's text colour (disabled: the disabled text's).
    // Read from this widget's palette, which a change reaches before it reaches the toolbar.
    const auto picture = [this](QPalette::ColorGroup group) {
        return IconRegistry::symbol(QStringLiteral("square.and.arrow.up"), QSize(18, 18),
            palette().color(group, QPalette::ButtonText), devicePixelRatioF());
    };
    QIcon icon;
    icon.addPixmap(picture(QPalette::Active), QIcon::Normal);
    icon.addPixmap(picture(QPalette::Disabled), QIcon::Disabled);
    m_shareAction->setIcon(icon);
}

void OSLogListView::updateShareAction()
{
    m_shareAction->setVisible(m_viewModel && !m_viewModel->logFile().isEmpty());
}

} // namespace quillmar
