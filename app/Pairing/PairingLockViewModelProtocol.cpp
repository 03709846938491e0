#include "app/Pairing/PairingLockViewModelProtocol.h"

namespace quillmar {

namespace {

QString pairingLockErrorText(PairingLockViewModelProtocol::PairingError::Code code)
{
    switch (code) {
    case PairingLockViewModelProtocol::PairingError::Code::userCancelled:
        return QStringLiteral("Pairing was cancelled on the phone");
    }
    return {};
}

} // namespace

PairingLockViewModelProtocol::PairingError::PairingError(Code code)
    : Error(pairingLockErrorText(code))
    , m_code(code)
{
}

} // namespace quillmar
