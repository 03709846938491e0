#pragma once

#include <functional>

#include <QPushButton>

#include "core/DesignKit/ButtonRole.h"

namespace quillmar {

class ActivityIndicator;

// A button that shows a small progress indicator in place of its label while the caller's work runs.
// While loading it keeps its size, is disabled and never runs its action. The role only styles it.
class LoadingButton : public QPushButton {
    Q_OBJECT

public:
    enum class Look { plain, primary, tertiary };

    LoadingButton(
        const QString& text, ButtonRole role, Look look, std::function<void()> action, QWidget* parent = nullptr);

    // The filled call to action.
    static LoadingButton* primary(
        const QString& title, ButtonRole role, std::function<void()> action, QWidget* parent = nullptr);
    // The text-only button; always the cancel role, so never drawn in red.
    static LoadingButton* tertiary(const QString& title, std::function<void()> action, QWidget* parent = nullptr);

    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }
    ButtonRole role() const { return m_role; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyLook();

    ButtonRole m_role;
    Look m_look;
    std::function<void()> m_action;
    ActivityIndicator* m_spinner;
    QString m_text;
    bool m_loading = false;
};

} // namespace quillmar
