#pragma once

#include <QListView>
#include <QStringList>

namespace quillmar {

class UsernameSuggestionModel;

// The row of known usernames offered under the username field: one button for each known username
// that contains the typed text, in the order of the known list, scrolling sideways. The buttons are
// drawn by the view, not made as widgets, so that a vault where every one of a hundred thousand
// usernames matches costs no more than the few buttons in sight; all of them have the width of the
// longest match (up to a bound past which a name is shortened in its middle), which lets the view
// place them without measuring each. It scrolls without a scroll bar: the wheel turns it sideways.
// A click leaves the focus in the field; Tab walks the suggestions one by one, each scrolled into sight,
// and Return or Space takes the one that has the focus.
class UsernameSuggestionStrip : public QListView {
    Q_OBJECT

public:
    explicit UsernameSuggestionStrip(QWidget* parent = nullptr);

    // The known usernames, once: matches are looked for among them.
    void setUsernames(const QStringList& usernames);
    // Shows the known usernames containing `typed` (letter case counts); none for "".
    void setTyped(const QString& typed);
    // The suggestions offered now, in order; an empty text for a row past them.
    qsizetype count() const;
    QString suggestion(qsizetype row) const;

Q_SIGNALS:
    void suggestionTaken(const QString& username);

protected:
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void measure();

    UsernameSuggestionModel* m_model;
};

} // namespace quillmar
