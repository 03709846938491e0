#pragma once

#include <functional>

#include <QComboBox>

#include "base/EnumTable.h"

namespace quillmar {

// A picker over every case of a tabled enumeration, in table order, each shown by its text. A choice
// goes to the write function at once; the picker never stores a value of its own, so a caller that
// refuses a value calls `select` with what it kept.
class CaseIterableMenu : public QComboBox {
    Q_OBJECT

public:
    template <TabledEnum E>
    static CaseIterableMenu* make(E value, std::function<void(E)> write, QWidget* parent = nullptr)
    {
        QStringList texts;
        for (const E each : allCases<E>()) {
            texts.append(enumText(each));
        }
        auto* menu = new CaseIterableMenu(texts, indexOf(value), parent);
        menu->m_write = [write = std::move(write)](int index) { write(allCases<E>()[std::size_t(index)]); };
        return menu;
    }

    // Shows `value` without writing it.
    template <TabledEnum E> void select(E value) { selectIndex(indexOf(value)); }

private:
    CaseIterableMenu(const QStringList& texts, int current, QWidget* parent);

    template <TabledEnum E> static int indexOf(E value)
    {
        const auto cases = allCases<E>();
        for (std::size_t i = 0; i < cases.size(); ++i) {
            if (cases[i] == value) {
                return int(i);
            }
        }
        return -1;
    }
    void selectIndex(int index);

    std::function<void(int)> m_write;
    bool m_selecting = false;
};

} // namespace quillmar
