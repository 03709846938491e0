#include "core/PasswordScreens/ui/EditVaultObjectNoteView.h"

#include <algorithm>

#include <QAbstractTextDocumentLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/CornerRadius.h"
#include "core/DesignKit/FontStyle.h"
#include "core/DesignKit/Spacing.h"

namespace quillmar {

EditVaultObjectNoteView::EditVaultObjectNoteView(const QString& note, QWidget* parent)
    : QWidget(parent)
    , m_editor(new QPlainTextEdit(this))
{
    auto* caption = new QLabel(QStringLiteral("note"), this);
    caption->setFont(fontFor(FontStyle::footnote, font()));
    QPalette accent = caption->palette();
    accent.setColor(QPalette::WindowText, colorOf(ColorName::accentColor));
    caption->setPalette(accent);

    m_editor->setObjectName(QStringLiteral("noteEditor"));
    m_editor->setAccessibleName(QStringLiteral("note"));
    m_editor->setPlainText(note);
    // Tab leaves the note for the next control instead of typing a tab into it.
    m_editor->setTabChangesFocus(true);
    m_editor->setMinimumHeight(MinimumEditorHeight);
    m_editor->setMaximumHeight(MaximumEditorHeight);
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; border-radius: %2px; padding: %3px 0; }")
                                .arg(colorOf(ColorName::inputContainerColor).name(QColor::HexArgb))
                                .arg(int(CornerRadius::standard))
                                .arg(EditorPadding));
    caption->setBuddy(m_editor);

    // No taller than caption and editor: room the editor may not take would otherwise go to the
    // caption, which would float away from the field it names.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(static_cast<int>(Spacing::tiny));
    layout->addWidget(caption);
    layout->addWidget(m_editor);
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] { Q_EMIT noteEdited(m_editor->toPlainText()); });
    connect(m_editor->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
        &EditVaultObjectNoteView::fitLines);
    fitLines();
}

void EditVaultObjectNoteView::fitLines()
{
    // The plain text layout measures the document in lines, wrapped lines included.
    const int lines = std::max(1, int(m_editor->document()->documentLayout()->documentSize().height()));
    const int needed = lines * m_editor->fontMetrics().lineSpacing() + 2 * int(m_editor->document()->documentMargin())
        + 2 * EditorPadding + 2 * m_editor->frameWidth();
    m_editor->setMinimumHeight(std::clamp(needed, MinimumEditorHeight, MaximumEditorHeight));
}

QString EditVaultObjectNoteView::note() const
{
    return m_editor->toPlainText();
}

} // namespace quillmar
