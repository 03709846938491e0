#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QObject>

#include "core/DesignKit/FocusOnAppearConfigration.h"

namespace quillmar {

// A caller's say over one field's focus: asked when the field comes on screen, and told whenever the
// field gains or loses focus, so the caller's state and the field's focus stay the same.
struct FocusBinding {
    std::function<bool()> wantsFocus;
    std::function<void(bool)> focusChanged;
};

// Puts keyboard focus in a field the first time it comes on screen: always, or, with a binding, only
// when the binding asks for it. The configuration is what the caller would like of a touch keyboard; a
// desktop has none, so it changes nothing. Owned by the field.
class FocusOnAppear : public QObject {
    Q_OBJECT

public:
    FocusOnAppear(
        QWidget* field, FocusOnAppearConfigration configuration, std::optional<FocusBinding> binding = std::nullopt);

    FocusOnAppearConfigration configuration() const { return m_configuration; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool shouldFocus() const { return !m_binding || m_binding->wantsFocus(); }

    QWidget* m_field;
    FocusOnAppearConfigration m_configuration;
    std::optional<FocusBinding> m_binding;
    bool m_appeared = false;
};

FocusOnAppear* focusOnAppear(
    QWidget* field, FocusOnAppearConfigration configuration = FocusOnAppearConfigration::standard());
// Focus follows the caller's flag both ways.
FocusOnAppear* focusOnAppear(QWidget* field, FocusBinding binding,
    FocusOnAppearConfigration configuration = FocusOnAppearConfigration::standard());
// Several fields share one focus value; this field has focus while the value is `value`.
template <typename Value>
FocusOnAppear* focusOnAppear(QWidget* field, std::shared_ptr<std::optional<Value>> focused, Value value,
    FocusOnAppearConfigration configuration = FocusOnAppearConfigration::standard())
{
    FocusBinding binding { [focused, value] { return *focused == value; },
        [focused, value](bool hasFocus) {
            if (hasFocus) {
                *focused = value;
            } else if (*focused == value) {
                focused->reset();
            }
        } };
    return focusOnAppear(field, std::move(binding), configuration);
}

} // namespace quillmar
