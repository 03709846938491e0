#include "app/Shell/ui/CaseIterableMenu.h"

#include <QScopedValueRollback>

#include "core/DesignKit/ui/AccessibleInterfaces.h"

namespace quillmar {

CaseIterableMenu::CaseIterableMenu(const QStringList& texts, int current, QWidget* parent)
    : QComboBox(parent)
{
    addItems(texts);
    setCurrentIndex(current);
    // Named by the setting it picks (its accessible name) and the value picked.
    AccessibleInterfaces::adoptLabelledPicker(*this);
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (!m_selecting && m_write && index >= 0) {
            m_write(index);
        }
    });
}

void CaseIterableMenu::selectIndex(int index)
{
    const QScopedValueRollback guard(m_selecting, true);
    setCurrentIndex(index);
}

} // namespace quillmar
