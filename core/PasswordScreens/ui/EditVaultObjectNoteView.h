#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace quillmar {

// The labelled note editor of an item form: the caption "note" above a multi-line field that grows
// from 30 to 100 pixels high.
class EditVaultObjectNoteView : public QWidget {
    Q_OBJECT

public:
    static constexpr int MinimumEditorHeight = 30;
    static constexpr int MaximumEditorHeight = 100;
    static constexpr int EditorPadding = 8;

    explicit EditVaultObjectNoteView(const QString& note, QWidget* parent = nullptr);

    QString note() const;
    QPlainTextEdit* editor() const { return m_editor; }

Q_SIGNALS:
    void noteEdited(const QString& note);

private:
    // A scrolling form gives each row no more than its least height: the editor's least height is
    // what its lines take, within its bounds, so a note's lines show as they are typed.
    void fitLines();

    QPlainTextEdit* m_editor;
};

} // namespace quillmar
