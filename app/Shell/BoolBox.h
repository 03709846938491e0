#pragma once

#include <QObject>

namespace quillmar {

// A Boolean carried as a notification's object ("pinConfirmed" hands its answer on this way).
class BoolBox : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool value READ value CONSTANT)

public:
    explicit BoolBox(bool value, QObject* parent = nullptr)
        : QObject(parent)
        , m_value(value)
    {
    }

    bool value() const { return m_value; }

private:
    bool m_value;
};

} // namespace quillmar
