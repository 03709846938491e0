#include "core/DesignKit/ui/TextFit.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocument>
#include <QWidget>

namespace quillmar {

namespace {

// Layouts round; a pixel short is no cut-off glyph.
constexpr int Slack = 1;

QString describe(const QWidget* widget, const QString& text, QSize needed, QSize room)
{
    QString path;
    for (const QWidget* at = widget; at; at = at->parentWidget()) {
        if (!at->objectName().isEmpty()) {
            path = at->objectName() + (path.isEmpty() ? QString() : u'/' + path);
        }
        if (at->isWindow()) {
            break;
        }
    }
    return QStringLiteral("%1 %2 \"%3\" needs %4x%5, has %6x%7")
        .arg(QString::fromLatin1(widget->metaObject()->className()), path, text)
        .arg(needed.width())
        .arg(needed.height())
        .arg(room.width())
        .arg(room.height());
}

bool exceeds(QSize needed, QSize room)
{
    return needed.width() > room.width() + Slack || needed.height() > room.height() + Slack;
}

// The room a label's text has: its contents less its margin and indent, as QLabel lays it out.
QSize labelRoom(const QLabel* label)
{
    const QRect contents = label->contentsRect();
    int margin = label->margin() * 2;
    int indent = label->indent();
    if (indent < 0 && label->frameWidth() > 0) {
        indent = label->fontMetrics().horizontalAdvance(u'x') / 2 - label->margin();
    }
    const Qt::Alignment align = label->alignment();
    int across = contents.width() - margin;
    int down = contents.height() - margin;
    if (indent > 0) {
        if (align & (Qt::AlignLeft | Qt::AlignRight)) {
            across -= indent;
        } else if (align & (Qt::AlignTop | Qt::AlignBottom)) {
            down -= indent;
        }
    }
    return QSize(across, down);
}

std::optional<QString> labelMisfit(const QLabel* label)
{
    if (label->text().isEmpty() || label->property("elides").toBool()) {
        return std::nullopt;
    }
    const QSize room = labelRoom(label);
    const bool rich = label->textFormat() == Qt::RichText
        || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    QSize needed;
    if (rich) {
        QTextDocument document;
        document.setDefaultFont(label->font());
        document.setDocumentMargin(0);
        document.setHtml(label->text());
        if (label->wordWrap()) {
            document.setTextWidth(room.width());
        }
        needed = QSize(int(std::ceil(document.idealWidth())), int(std::ceil(document.size().height())));
        if (label->wordWrap()) {
            // A wrapped label needs its widest word, and the height its lines take at its width.
            needed.setWidth(std::min(needed.width(), room.width()));
        }
    } else if (label->wordWrap()) {
        const QFontMetrics metrics = label->fontMetrics();
        const QRect wrapped = metrics.boundingRect(QRect(0, 0, std::max(1, room.width()), 1 << 20),
            Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, label->text());
        needed = QSize(std::min(wrapped.width(), room.width()), wrapped.height());
        // The widest word has to fit whatever the wrapping does.
        for (const QString& word :
            label->text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
            needed.setWidth(std::max(needed.width(), metrics.horizontalAdvance(word)));
        }
    } else {
        const QFontMetrics metrics = label->fontMetrics();
        const QRect block = metrics.boundingRect(QRect(), Qt::AlignLeft | Qt::AlignTop, label->text());
        needed = QSize(metrics.horizontalAdvance(label->text().section(u'\n', 0, 0)), block.height());
        for (const QString& line : label->text().split(u'\n')) {
            needed.setWidth(std::max(needed.width(), metrics.horizontalAdvance(line)));
        }
    }
    if (!exceeds(needed, room)) {
        return std::nullopt;
    }
    return describe(label, label->text(), needed, room);
}

std::optional<QString> buttonMisfit(const QAbstractButton* button)
{
    const QString text = QString(button->text()).remove(QRegularExpression(QStringLiteral("&(?!&)")));
    if (text.isEmpty()) {
        return std::nullopt;
    }
    QStyle::ContentsType type;
    if (qobject_cast<const QPushButton*>(button)) {
        type = QStyle::CT_PushButton;
    } else if (qobject_cast<const QCheckBox*>(button)) {
        type = QStyle::CT_CheckBox;
    } else if (qobject_cast<const QRadioButton*>(button)) {
        type = QStyle::CT_RadioButton;
    } else {
        return std::nullopt;
    }
    // What the style draws round the text (bevel, margins, a style sheet's padding and border, the
    // check box's indicator): the button's size less that is the text's room. It is asked round a large
    // text block and without the text itself, so that no least size a style or style sheet gives a
    // button is taken for decoration.
    QStyleOptionButton option;
    option.initFrom(button);
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    if (const auto* push = qobject_cast<const QPushButton*>(button); push && push->isFlat()) {
        option.features |= QStyleOptionButton::Flat;
    }
    const QSize block(4000, 1000);
    const QSize decoration = button->style()->sizeFromContents(type, &option, block, button) - block;
    const QSize room = button->size() - decoration.expandedTo(QSize(0, 0));
    const QFontMetrics metrics = button->fontMetrics();
    int across = 0;
    for (const QString& line : text.split(u'\n')) {
        across = std::max(across, metrics.horizontalAdvance(line));
    }
    if (!button->icon().isNull() && type == QStyle::CT_PushButton) {
        across += button->iconSize().width() + 4;
    }
    const QSize needed(across, metrics.height() * int(text.count(u'\n') + 1));
    if (!exceeds(needed, room)) {
        return std::nullopt;
    }
    return describe(button, text, needed, room);
}

} // namespace

QStringList textThatDoesNotFit(const QWidget* root)
{
    QStringList misfits;
    if (!root || !root->isVisible()) {
        return misfits;
    }
    QList<const QWidget*> widgets { root };
    for (const QWidget* child : root->findChildren<QWidget*>()) {
        widgets.append(child);
    }
    for (const QWidget* widget : std::as_const(widgets)) {
        // Shown, and laid out: a widget of no size is one its screen keeps out of sight.
        if (!widget->isVisible() || widget->width() <= 0 || widget->height() <= 0) {
            continue;
        }
        std::optional<QString> misfit;
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            misfit = labelMisfit(label);
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            misfit = buttonMisfit(button);
        }
        if (misfit) {
            misfits.append(*misfit);
        }
    }
    return misfits;
}

QStringList textThatDoesNotFitOnScreen()
{
    QStringList misfits;
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) {
            misfits += textThatDoesNotFit(window);
        }
    }
    // A window held by another (a sheet, a popover) is walked with its owner too.
    misfits.removeDuplicates();
    return misfits;
}

} // namespace quillmar
