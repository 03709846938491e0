#pragma once

// The test programs hold every test class of one folder. Each test file keeps its usual
// QTEST_MAIN / QTEST_GUILESS_MAIN / QTEST_APPLESS_MAIN line; compiled in a folder's program (this
// header comes before every test file there), the line registers the class instead of defining
// main(), and TestMain.cpp runs the one class its first argument names, in a process of its own.
// The application object is the one the macro would have made for that file.

#include <QTest>

// The Qt and standard headers nearly every file of ours uses (those the libraries precompile), which
// the tests have always been compiled with.
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSignalSpy>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <variant>
#include <vector>

namespace quillmar::test {

using TestClassRunner = int (*)(int argc, char** argv);

// Returns true so that a registration can initialise a file-local constant.
bool registerTestClass(const char* className, const char* sourceFile, TestClassRunner run);

} // namespace quillmar::test

#define QUILLMAR_TEST_REGISTER(TestObject, ...)                                                                        \
    namespace {                                                                                                        \
    int quillmarRunTestClass##TestObject(int argc, char** argv)                                                        \
    {                                                                                                                  \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                                             \
        __VA_ARGS__                                                                                                    \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }                                                                                                                  \
    [[maybe_unused]] const bool quillmarTestClassRegistered##TestObject                                                \
        = quillmar::test::registerTestClass(#TestObject, __FILE__, quillmarRunTestClass##TestObject);                  \
    }

#undef QTEST_MAIN
#undef QTEST_GUILESS_MAIN
#undef QTEST_APPLESS_MAIN
#define QTEST_MAIN(TestObject) QUILLMAR_TEST_REGISTER(TestObject, QTEST_MAIN_SETUP())
#define QTEST_GUILESS_MAIN(TestObject) QUILLMAR_TEST_REGISTER(TestObject, QTEST_QAPP_SETUP(QCoreApplication))
#define QTEST_APPLESS_MAIN(TestObject) QUILLMAR_TEST_REGISTER(TestObject)
