#pragma once

#include <QString>
#include <QStringView>

namespace quillmar {

struct LoginResponse;

// Facts about the computer this runs on. Computed on each call; safe from any thread.
class DeviceInfo {
public:
    enum class Idiom { mac, pad, phone };

    DeviceInfo() = delete;

    static QString osName();
    // The distribution's human-readable name and version, e.g. "Debian GNU/Linux 12 (bookworm)".
    static QString osVersion();
    // The computer's pretty name as the user set it, else its host name.
    static QString name();
    // The same as `name()`: the account does not change what this computer is called.
    static QString name(const LoginResponse& login);
    static bool isLaptop();
    // "laptopcomputer" or "desktopcomputer".
    static QString deviceIconName();

    static Idiom userInterfaceIdiom() { return Idiom::mac; }
    static bool isMac() { return true; }
    static bool isPad() { return false; }
    static bool isPhone() { return false; }

    // The rules behind `name()` and `isLaptop()`, on the texts read from the system.
    // `machineInfo` is the contents of /etc/machine-info.
    static QString nameFrom(QStringView machineInfo, const QString& hostName);
    // `chassisType` and `model` are the DMI chassis type number and product name, empty when unreadable.
    static bool isLaptopFrom(QStringView chassisType, QStringView model);
};

} // namespace quillmar
