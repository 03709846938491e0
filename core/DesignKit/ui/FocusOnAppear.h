#pragma once

#include <QObject>

#include "core/DesignKit/FocusOnAppearConfigration.h"

namespace quillmar {

// Puts keyboard focus in a field the first time it comes on screen. The configuration is what the
// caller would like of a touch keyboard; a desktop has none, so it changes nothing. Callers that
// decide focus themselves call `setFocus` as usual instead. Owned by the field.
class FocusOnAppear : public QObject {
    Q_OBJECT

public:
    FocusOnAppear(QWidget* field, FocusOnAppearConfigration configuration);

    FocusOnAppearConfigration configuration() const { return m_configuration; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_field;
    FocusOnAppearConfigration m_configuration;
};

FocusOnAppear* focusOnAppear(
    QWidget* field, FocusOnAppearConfigration configuration = FocusOnAppearConfigration::standard());

} // namespace quillmar
