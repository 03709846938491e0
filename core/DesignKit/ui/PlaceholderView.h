#pragma once

#include <QWidget>

namespace quillmar {

// The rounded panel standing in for an empty or failed list: a centred title over the caller's
// content, never wider than the placeholder width and centred in what it is offered.
class PlaceholderView : public QWidget {
    Q_OBJECT

public:
    PlaceholderView(const QString& title, QWidget* content, QWidget* parent = nullptr);

    QWidget* panel() const { return m_panel; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The standard margin around a scene's main content.
    static constexpr int SceneMargin = 20;

    QWidget* m_panel;
};

} // namespace quillmar
