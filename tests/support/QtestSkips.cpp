// QTest::qExec of every QtTest program (terrant_add_test links this file
// and wraps the call to it, --wrap): the tests run as QTest runs them and
// log as they would, and a second logger (TAP, in memory) tells the skips:
// a program where one skipped (QSKIP) and none failed ends as skipped
// with the reasons (SkipSupport.h). A program started without arguments
// leaves out the test functions that TERRANT_QTEST_EXCLUDE names
// (wildcards, separated by ':'), as a gtest filter's negative part does.
#include "SkipSupport.h"

#include <QByteArray>
#include <QList>
#include <QMetaMethod>
#include <QObject>
#include <QRegularExpression>
#include <QString>

#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

extern "C" int __real__ZN5QTest5qExecEP7QObjectiPPc(QObject* test, int argc, char** argv);

namespace {

// The test functions of `test` in their order, as QTest finds them.
QList<QByteArray> testFunctions(const QObject* test)
{
    QList<QByteArray> names;
    const QMetaObject* meta = test->metaObject();
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        const QByteArray name = method.name();
        if (method.methodType() != QMetaMethod::Slot || method.access() != QMetaMethod::Private
            || method.parameterCount() != 0 || method.returnType() != QMetaType::Void || name.endsWith("_data")
            || name == "initTestCase" || name == "cleanupTestCase" || name == "init" || name == "cleanup")
            continue;
        names << name;
    }
    return names;
}

bool excluded(const QByteArray& name, const QStringList& patterns)
{
    for (const QString& pattern : patterns) {
        if (QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern))
                .match(QString::fromLatin1(name))
                .hasMatch())
            return true;
    }
    return false;
}

// The skips of a TAP log: "ok <n> - <function(tag)> # SKIP <reason>".
std::vector<std::string> skipsIn(const QByteArray& log, const char* testName)
{
    std::vector<std::string> reasons;
    for (const QByteArray& line : log.split('\n')) {
        const int mark = line.indexOf(" # SKIP");
        if (!line.startsWith("ok ") || mark < 0)
            continue;
        const int dash = line.indexOf(" - ");
        const QByteArray function = dash >= 0 && dash < mark ? line.mid(dash + 3, mark - dash - 3) : QByteArray();
        QByteArray reason = line.mid(mark + 7).trimmed();
        reasons.push_back(std::string(testName) + "::" + function.toStdString() + ": "
                          + (reason.isEmpty() ? std::string("no reason given") : reason.toStdString()));
    }
    return reasons;
}

QByteArray readAll(int fd)
{
    QByteArray bytes;
    char chunk[4096];
    off_t at = 0;
    for (;;) {
        const ssize_t size = ::pread(fd, chunk, sizeof chunk, at);
        if (size <= 0)
            break;
        bytes.append(chunk, int(size));
        at += size;
    }
    return bytes;
}

} // namespace

extern "C" int __wrap__ZN5QTest5qExecEP7QObjectiPPc(QObject* test, int argc, char** argv)
{
    std::vector<std::string> words;
    for (int i = 0; i < argc; ++i)
        words.emplace_back(argv[i]);
    if (words.empty())
        words.emplace_back("test");
    const QStringList patterns = qEnvironmentVariable("TERRANT_QTEST_EXCLUDE").split(':', Qt::SkipEmptyParts);
    if (argc <= 1 && test && !patterns.isEmpty()) {
        for (const QByteArray& name : testFunctions(test)) {
            if (!excluded(name, patterns))
                words.push_back(name.toStdString());
        }
    }
    bool logs = false;
    for (const std::string& word : words)
        logs = logs || word == "-o";
    const int results = ::memfd_create("qtest-results", MFD_CLOEXEC);
    if (results >= 0) {
        // Named loggers replace the one on standard output: it comes back.
        if (!logs)
            words.insert(words.end(), {"-o", "-,txt"});
        words.insert(words.end(), {"-o", "/proc/self/fd/" + std::to_string(results) + ",tap"});
    }
    std::vector<char*> arguments;
    for (std::string& word : words)
        arguments.push_back(&word[0]);
    arguments.push_back(nullptr);
    const int failed = __real__ZN5QTest5qExecEP7QObjectiPPc(test, int(words.size()), arguments.data());
    if (results < 0)
        return failed;
    const QByteArray log = readAll(results);
    ::close(results);
    const std::vector<std::string> skips = skipsIn(log, test ? test->metaObject()->className() : "test");
    if (failed != 0 || skips.empty())
        return failed;
    return testsupport::skippedStatus(skips);
}
