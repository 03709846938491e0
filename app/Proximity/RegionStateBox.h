#pragma once

#include <QObject>

#include "platform/Location/RegionState.h"

namespace quillmar {

// The overall region state carried as a notification's object ("geofenceDidUpdateRegion"); `value`
// is its number: 0 unknown, 1 inside, 2 outside.
class RegionStateBox : public QObject {
    Q_OBJECT
    Q_PROPERTY(int value READ value CONSTANT)

public:
    explicit RegionStateBox(platform::RegionState state, QObject* parent = nullptr)
        : QObject(parent)
        , m_state(state)
    {
    }

    platform::RegionState state() const { return m_state; }
    int value() const { return rawValue(m_state); }

private:
    platform::RegionState m_state;
};

} // namespace quillmar
