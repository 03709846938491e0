#include "app/KeysScreens/ui/KeysScreensWidgets.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/FontStyle.h"
#include "core/DesignKit/ui/NavigationStack.h"
#include "core/DesignKit/ui/QMForm.h"
#include "core/DesignKit/ui/ReturnPresser.h"
#include "core/KeyDevices/Fob.h"
#include "core/KeyDevices/Lock.h"
#include "core/KeyDevices/QuillmarGo.h"

static void initKeysImages()
{
    Q_INIT_RESOURCE(KeysImages);
}

namespace quillmar::KeysScreensWidgets {

void registerImages()
{
    static const bool registered = [] {
        initKeysImages();
        return true;
    }();
    Q_UNUSED(registered)
}

int sidebarPictureSide()
{
    return rawValue(TextStyle::title3) + 9;
}

void setTextColor(QLabel* label, const QColor& color)
{
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
}

void pushPage(QWidget* from, const QVariant& value)
{
    for (QWidget* ancestor = from ? from->parentWidget() : nullptr; ancestor; ancestor = ancestor->parentWidget()) {
        if (auto* stack = qobject_cast<NavigationStack*>(ancestor)) {
            stack->push(value);
            return;
        }
    }
}

void pressOnReturn(QPushButton* button)
{
    ReturnPresser::install(button);
}

QPushButton* entryButton(QWidget* row, const QString& name)
{
    auto* button = new QPushButton;
    button->setFlat(true);
    pressOnReturn(button);
    button->setAccessibleName(name);
    button->setMinimumHeight(row->sizeHint().height() + 12);
    auto* layout = new QVBoxLayout(button);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->addWidget(row);
    row->setAttribute(Qt::WA_TransparentForMouseEvents);
    return button;
}

QMForm* detailForm(QWidget* parent)
{
    auto* form = new QMForm(parent);
    // The form's style sheet hides the window's palette from the labels inside it.
    form->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(colorOf(ColorName::primary).name()));
    return form;
}

QPushButton* deleteButton(const QString& title, const QString& objectName)
{
    auto* button = new QPushButton(title);
    button->setObjectName(objectName);
    button->setAccessibleName(title);
    pressOnReturn(button);
    return button;
}

void dismissPage(QWidget* page)
{
    for (QWidget* ancestor = page ? page->parentWidget() : nullptr; ancestor; ancestor = ancestor->parentWidget()) {
        if (auto* stack = qobject_cast<NavigationStack*>(ancestor)) {
            if (stack->currentPage() == page && stack->root() != page) {
                stack->pop();
            }
            return;
        }
    }
}

} // namespace quillmar::KeysScreensWidgets
