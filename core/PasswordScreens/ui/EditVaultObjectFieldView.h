#pragma once

#include <optional>

#include <QWidget>

#include "core/DesignKit/TextContentType.h"

class QLabel;

namespace quillmar {

class QMTextField;

// One labelled one-line editing field of an item (a username, a website, a package name, a stored
// form input): the label in small accent letters, editable when asked, above the value. The value's
// placeholder is the given one or, without one, the label's current text. A click anywhere on a row
// whose label is fixed puts the cursor into the value.
class EditVaultObjectFieldView : public QWidget {
    Q_OBJECT

public:
    EditVaultObjectFieldView(const QString& label, const QString& value, std::optional<TextContentType> contentType,
        std::optional<QString> placeholder, bool isLabelEditable, QWidget* parent = nullptr);

    QString label() const;
    void setLabel(const QString& label);
    QString value() const;
    void setValue(const QString& value);
    bool isLabelEditable() const { return m_isLabelEditable; }
    QMTextField* labelField() const { return m_labelField; }
    QMTextField* valueField() const { return m_valueField; }

Q_SIGNALS:
    void labelEdited(const QString& label);
    void valueEdited(const QString& value);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void refreshPlaceholder();

    bool m_isLabelEditable;
    std::optional<QString> m_placeholder;
    QLabel* m_fixedLabel = nullptr;
    QMTextField* m_labelField = nullptr;
    QMTextField* m_valueField;
};

} // namespace quillmar
