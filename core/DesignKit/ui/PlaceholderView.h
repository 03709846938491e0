#pragma once

#include <QWidget>

namespace quillmar {

// The rounded panel standing in for an empty or failed list, never wider than the placeholder width
// and centred in what it is offered: a centred title over the caller's content, or any view the
// caller has (see `emptyItemPlaceholder`).
class PlaceholderView : public QWidget {
    Q_OBJECT

public:
    PlaceholderView(const QString& title, QWidget* content, QWidget* parent = nullptr);
    // The panel around `body` as it is, with nothing added inside.
    explicit PlaceholderView(QWidget* body, QWidget* parent = nullptr);

    QWidget* panel() const { return m_panel; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The standard margin around a scene's main content.
    static constexpr int SceneMargin = 20;

    QWidget* m_panel;
};

// Wraps `view` in the placeholder panel; the returned widget takes its place in the caller's layout.
PlaceholderView* emptyItemPlaceholder(QWidget* view);

} // namespace quillmar
