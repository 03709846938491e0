#pragma once

#include <QObject>

#include "core/Vault/PasswordEditingComponent.h"

namespace quillmar {

// What an item form's Cancel button reads of the model behind the form: the form as edited, the form
// as it was opened, and whether they differ.
class EditingPasswordViewModelProtocol : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual const PasswordEditingComponent& component() const = 0;
    virtual void setComponent(const PasswordEditingComponent& component) = 0;
    virtual const PasswordEditingComponent& initialComponent() const = 0;
    // Editing a field back to its old value makes the form unchanged again.
    bool isChanged() const { return component() != initialComponent(); }

Q_SIGNALS:
    void componentChanged();
};

} // namespace quillmar
