#pragma once

#include <QLabel>

namespace quillmar {

// A person's initials on a coloured square, coloured by the person's position in a list.
class InitialIcon : public QLabel {
    Q_OBJECT

public:
    // Rows read this property to start their separator after the icon.
    static constexpr const char* SeparatorLeadingInsetProperty = "separatorLeadingInset";

    InitialIcon(const QString& name, int index, QWidget* parent = nullptr);

    // The initials as computed from the name, before upper-casing.
    const QString& initial() const { return m_initial; }
    int index() const { return m_index; }

private:
    QString m_initial;
    int m_index;
};

} // namespace quillmar
