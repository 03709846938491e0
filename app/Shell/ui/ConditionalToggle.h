#pragma once

#include <functional>
#include <optional>

#include <QColor>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QCheckBox;

namespace quillmar {

// A switch whose change must be approved first: flipping it leaves the caller's flag as it is and
// asks `callback` with the proposed value; only an approval writes the flag, and it writes the value
// that was approved. A declined or failed check changes nothing. Several flips each start a check.
// Given a `switchTint` (the main window's screens give the primary tint) it is a row: the title at the
// leading edge and a switch at the trailing one, filled with the tint while on. Without one it is a
// titled check box, as the other toggles of a settings form.
class ConditionalToggle : public QWidget {
    Q_OBJECT

public:
    using Callback = std::function<QCoro::Task<bool>(bool proposed)>;

    // `flag` reads the caller's value, `setFlag` writes it.
    ConditionalToggle(const QString& title, std::function<bool()> flag, std::function<void(bool)> setFlag,
        Callback callback, std::optional<QColor> switchTint = std::nullopt, QWidget* parent = nullptr);

    QCheckBox* toggle() const { return m_toggle; }
    // Shows the caller's current value again (call after changing the flag elsewhere).
    void refresh();

Q_SIGNALS:
    // A check finished (approved or not); tests and callers that wait for it listen here.
    void checkFinished(bool approved);

private:
    QCoro::Task<> check(bool proposed);

    std::function<bool()> m_flag;
    std::function<void(bool)> m_setFlag;
    Callback m_callback;
    QCheckBox* m_toggle = nullptr;
};

} // namespace quillmar
