#pragma once

#include <functional>

#include <QPushButton>

namespace quillmar {

class ActivityIndicator;

// A toolbar button whose label becomes a small progress indicator while loading. It stays enabled
// and runs its action on every click: screens that must not run it twice disable it themselves.
// A push button, so a screen can make it the action Return presses in its sheet (`setDefault`).
class ToolbarLoadingButton : public QPushButton {
    Q_OBJECT

public:
    ToolbarLoadingButton(const QString& title, std::function<void()> action, QWidget* parent = nullptr);

    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_title;
    std::function<void()> m_action;
    ActivityIndicator* m_spinner;
    bool m_loading = false;
    // The button's height with its title, kept while the spinner replaces it.
    int m_titleHeight = 0;
};

} // namespace quillmar
